/*
 * Pulls bytes from a source in chunks and cuts them into records. The method next takes bytes
 * through nextByte, while peekByte looks ahead without consuming and refills the chunk once it is
 * used up. After next has returned false, ended_ keeps it returning false.
 */
#include "datafile/record_reader.hpp"

#include <algorithm>

namespace orvan::datafile {

// The stream is captured by reference, so it must outlive the reader.
RecordReader::RecordReader(std::istream& in)
    : source_([&in](char* buffer, std::size_t size) -> std::size_t {
          if (!in) return 0;
          in.read(buffer, static_cast<std::streamsize>(size));
          return static_cast<std::size_t>(in.gcount());
      }) {}

RecordReader RecordReader::ofText(std::string_view text) {
    return RecordReader([text, at = std::size_t{0}](char* buffer, std::size_t size) mutable -> std::size_t {
        const std::size_t n = std::min(size, text.size() - at);
        std::copy_n(text.data() + at, n, buffer);
        at += n;
        return n;
    });
}

bool RecordReader::peekByte(unsigned char& c) {
    if (chunkPos_ >= chunkSize_) {
        if (sourceEnded_) return false;
        chunkSize_ = source_(chunk_.data(), kChunk);
        // A count below kChunk is taken as the end, so a source must fill the buffer while bytes
        // remain: 1500 bytes come as 1024 and 476, with no third call.
        if (chunkSize_ < static_cast<std::size_t>(kChunk)) sourceEnded_ = true;
        chunkPos_ = 0;
        if (chunkSize_ == 0) return false;
    }
    c = static_cast<unsigned char>(chunk_[chunkPos_]);
    return true;
}

bool RecordReader::nextByte(unsigned char& c) {
    if (!peekByte(c)) return false;
    ++chunkPos_;
    return true;
}

bool RecordReader::next(std::string& record, bool& truncated) {
    record.clear();
    truncated = false;
    if (ended_) return false;
    unsigned char c = 0;
    // Without this test a closing line feed would yield one extra empty record.
    if (!peekByte(c)) {
        ended_ = true;
        return false;
    }
    bool beyondLimit = false;  // non-blank characters after column 1023
    while (nextByte(c)) {
        if (c == '\r') {
            unsigned char n = 0;
            // The peek may load the next chunk, so a pair split between two chunks still ends one
            // record.
            if (peekByte(n) && n == '\n') ++chunkPos_;
            break;
        }
        if (c == '\n') break;
        if (record.size() < static_cast<std::size_t>(kMaxRecord)) {
            record.push_back(static_cast<char>(c));
        } else if (c != ' ') {
            beyondLimit = true;
        }
    }
    ++records_;
    while (!record.empty() && record.back() == ' ') record.pop_back();
    truncated = beyondLimit;
    if (!record.empty() && record.front() == '\x1a') {
        ended_ = true;
        record.clear();
        truncated = false;
        return false;
    }
    return true;
}

}  // namespace orvan::datafile
