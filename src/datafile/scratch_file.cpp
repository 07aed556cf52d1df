/*
 * Stores typed values as chains of fixed records, in a stream or in memory, and reads them back
 * item by item. A value waits in pending_, is encoded by itemBytes and is split by put over its
 * column's records; endStatement must run before the next beginStatement, or the pending value and
 * the partial buffers are lost. writeIndex comes last because it completes the header that
 * readIndex tests. The reader follows the same chains through one cached record and relies on the
 * writer's byte layout and on record numbers that rise along a chain.
 */
#include "datafile/scratch_file.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace orvan::datafile {

namespace {

constexpr std::string_view kMagic = "ORVANRDX";
constexpr int kEntryBytes = 48;
constexpr int kNameBytes = 31;
constexpr int kFileNameBytes = 80;
// Positions are 32-bit words: the highest record number they can address.
constexpr int kMaxRecords = (0x7fffffff / kScratchDataBytes) - 1;

void putWord(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xffu);
}

std::uint32_t getWord(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

// Positions count from 1, offsets from 0: record 2, offset 0 gives 256 + 1 - 128 = 129, which seek
// turns back into the same pair. No record starts at 0, so 0 can mark the end of a chain.
int positionOf(int record, int offset) {
    return record * kScratchDataBytes + (offset + 1) - kScratchDataBytes;
}

// The bytes of one item into b (emptied first; its storage is kept from item to item).
void itemBytes(std::vector<unsigned char>& b, char type, std::int32_t repeat, std::int32_t intValue,
               double doubleValue, std::string_view text) {
    b.clear();
    auto word = [&b](std::uint32_t v) {
        b.resize(b.size() + 4);
        putWord(b.data() + b.size() - 4, v);
    };
    switch (type) {
        case 'I':
        case 'L':
            word(static_cast<std::uint32_t>(repeat));
            word(static_cast<std::uint32_t>(intValue));
            break;
        case 'F':
        case 'T': {
            word(static_cast<std::uint32_t>(repeat));
            word(0);
            const auto bits = std::bit_cast<std::uint64_t>(doubleValue);
            word(static_cast<std::uint32_t>(bits & 0xffffffffu));
            word(static_cast<std::uint32_t>(bits >> 32));
            break;
        }
        case 'C': {
            word(static_cast<std::uint32_t>(repeat));
            // Characters four to a word, the first in the most significant byte, then a zero.
            const std::size_t n = text.size() + 1;
            // n includes the closing zero: "ABC" fills one word, 0x41424300, while "ABCD" needs a
            // second word of zeros. With the count that makes 12 bytes, padded to 16 below.
            for (std::size_t i = 0; i < n; i += 4) {
                std::uint32_t w = 0;
                for (std::size_t k = 0; k < 4; ++k) {
                    const std::size_t j = i + k;
                    const unsigned char c = j < text.size() ? static_cast<unsigned char>(text[j]) : 0;
                    w |= static_cast<std::uint32_t>(c) << (8 * (3 - k));
                }
                word(w);
            }
            break;
        }
        default:  // missing
            // Repeat 3 is stored as -3. A repeat of 0 has no sign to mark it and would read back
            // as the end of the items.
            word(static_cast<std::uint32_t>(-repeat));
            break;
    }
    while (b.size() % 8 != 0) b.push_back(0);
}

}  // namespace

void StreamScratchRecords::write(int record, const ScratchRecord& bytes) {
    // A stream in memory cannot be positioned beyond its end: fill the gap with zero records.
    const std::streamoff at = static_cast<std::streamoff>(record - 1) * kScratchRecordBytes;
    stream_->clear();
    stream_->seekp(0, std::ios::end);
    const std::streamoff end = stream_->tellp();
    // Writing record 3 when the stream ends after record 1 gives at = 264 and end = 132, so 132
    // zero bytes go in first.
    if (end >= 0 && end < at) {
        const std::string zeros(static_cast<std::size_t>(at - end), '\0');
        stream_->write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    stream_->seekp(at);
    stream_->write(reinterpret_cast<const char*>(bytes.data()), kScratchRecordBytes);
}

bool StreamScratchRecords::read(int record, ScratchRecord& bytes) {
    stream_->clear();
    stream_->seekg(static_cast<std::streamoff>(record - 1) * kScratchRecordBytes);
    stream_->read(reinterpret_cast<char*>(bytes.data()), kScratchRecordBytes);
    const bool ok = stream_->gcount() == kScratchRecordBytes;
    stream_->clear();
    return ok;
}

void MemoryScratchRecords::write(int record, const ScratchRecord& bytes) {
    // The test precedes the conversion to unsigned, where record 0 would become a huge offset.
    if (record < 1) return;
    const std::size_t at = static_cast<std::size_t>(record - 1) * kScratchRecordBytes;
    if (image_->size() < at + kScratchRecordBytes) image_->resize(at + kScratchRecordBytes, 0);
    std::memcpy(image_->data() + at, bytes.data(), kScratchRecordBytes);
}

bool MemoryScratchRecords::read(int record, ScratchRecord& bytes) {
    if (record < 1) return false;
    const std::size_t at = static_cast<std::size_t>(record - 1) * kScratchRecordBytes;
    if (image_->size() < at + kScratchRecordBytes) return false;
    std::memcpy(bytes.data(), image_->data() + at, kScratchRecordBytes);
    return true;
}

bool StreamScratchRecords::failed() const {
    return stream_->bad();
}

ScratchWriter::ScratchWriter(ScratchRecords& file) : file_(&file) {
    // A zero header lacks kMagic, so readIndex returns nothing until writeIndex has filled it in.
    std::array<unsigned char, kScratchDataBytes> blank{};
    writeRecord(1, blank, 0);
}

bool ScratchWriter::failed() const {
    return file_->failed() || nextRecord_ > kMaxRecords;
}

// Numbers rise with each allocation up to the limit, so a continuation points forward, as
// readBytes demands. Handing out kMaxRecords itself moves the counter past the limit; from then on
// failed() is true and writeRecord drops its data, the header included.
int ScratchWriter::allocateRecord() {
    if (nextRecord_ > kMaxRecords) return kMaxRecords;  // reported through failed()
    return nextRecord_++;
}

void ScratchWriter::writeRecord(int record, const std::array<unsigned char, kScratchDataBytes>& data,
                                int continuation) {
    if (nextRecord_ > kMaxRecords) return;
    ScratchRecord out{};
    std::memcpy(out.data(), data.data(), data.size());
    putWord(out.data() + kScratchDataBytes, static_cast<std::uint32_t>(continuation));
    file_->write(record, out);
}

// A full buffer is held until more bytes arrive, because its continuation must name the next
// record; a chain that ends exactly at byte 128 thus needs no extra record. With fill 120, a
// 16-byte item puts 8 bytes here, then the loop allocates, say, record 5, writes the full buffer
// with continuation 513 and puts the other 8 bytes into record 5.
void ScratchWriter::put(Column& c, const unsigned char* bytes, std::size_t n) {
    while (n > 0) {
        if (c.fill == kScratchDataBytes) {
            const int next = allocateRecord();
            writeRecord(c.record, c.buffer, positionOf(next, 0));
            c.record = next;
            c.fill = 0;
            // Bytes behind the last item must be zero: nextItem reads them as a repeat count of 0
            // and reports no further item.
            c.buffer.fill(0);
        }
        // As much as the record has room for, in one copy.
        const std::size_t take = std::min(n, static_cast<std::size_t>(kScratchDataBytes - c.fill));
        std::memcpy(c.buffer.data() + c.fill, bytes, take);
        bytes += take;
        n -= take;
        c.fill += static_cast<int>(take);
    }
}

void ScratchWriter::beginStatement() {
    columns_.clear();
    pending_ = Pending{};
}

// Allocating the first record at once makes columnPosition valid before a value is stored. Growing
// columns_ may move its elements, so a reference to a column must not be kept across this call.
void ScratchWriter::beginColumn() {
    Column c;
    c.record = allocateRecord();
    c.start = positionOf(c.record, 0);
    columns_.push_back(c);
}

// Encoding waits until here so that appendString can still lengthen a string before its closing
// zero is set. A value for a column that the statement does not have is dropped.
void ScratchWriter::flushPending() {
    if (!pending_.present) return;
    pending_.present = false;
    if (pending_.column < 0 || pending_.column >= columns()) return;
    itemBytes(itemBuffer_, pending_.type, pending_.repeat, pending_.intValue, pending_.doubleValue,
              pending_.text);
    put(columns_[static_cast<std::size_t>(pending_.column)], itemBuffer_.data(), itemBuffer_.size());
}

void ScratchWriter::store(int column, char type, std::int32_t repeat, std::int32_t intValue,
                          double doubleValue, std::string_view text) {
    flushPending();
    pending_.present = true;
    pending_.column = column;
    pending_.type = type;
    pending_.repeat = repeat;
    pending_.intValue = intValue;
    pending_.doubleValue = doubleValue;
    pending_.text.assign(text);
}

void ScratchWriter::appendString(std::string_view text) {
    if (pending_.present && pending_.type == 'C') pending_.text.append(text);
}

void ScratchWriter::endStatement() {
    flushPending();
    // The last record of a column, full or partial, gets continuation 0. A column without values
    // is written as zeros and reads back as having no items.
    for (Column& c : columns_) writeRecord(c.record, c.buffer, 0);
}

void ScratchWriter::writeIndex(std::string_view upperFileName, const std::vector<IndexEntry>& index) {
    beginStatement();
    beginColumn();
    Column& chain = columns_.front();
    const int start = chain.start;
    for (const IndexEntry& e : index) {
        std::array<unsigned char, kEntryBytes> b{};
        std::memset(b.data(), ' ', kNameBytes);
        std::memcpy(b.data(), e.name.data(), std::min<std::size_t>(e.name.size(), kNameBytes));
        b[31] = static_cast<unsigned char>(e.type);
        b[32] = static_cast<unsigned char>(e.mark);
        putWord(b.data() + 36, static_cast<std::uint32_t>(e.count));
        putWord(b.data() + 40, static_cast<std::uint32_t>(e.position));
        putWord(b.data() + 44, static_cast<std::uint32_t>(e.line));
        // Entries may straddle records: the third starts at byte 96, so 32 of its bytes go into
        // the first record and 16 into the next.
        put(chain, b.data(), b.size());
    }
    endStatement();

    std::array<unsigned char, kScratchDataBytes> header{};
    std::memcpy(header.data(), kMagic.data(), kMagic.size());
    putWord(header.data() + 8, static_cast<std::uint32_t>(index.size()));
    putWord(header.data() + 12, static_cast<std::uint32_t>(start));
    std::memset(header.data() + 16, ' ', kFileNameBytes);
    std::memcpy(header.data() + 16, upperFileName.data(),
                std::min<std::size_t>(upperFileName.size(), kFileNameBytes));
    // The header follows the chain it points to, so one left blank by the constructor stays
    // invalid until the index is stored.
    writeRecord(1, header, 0);
}

bool ScratchReader::loadRecord(int record) {
    if (record < 1) return false;
    if (record == cachedRecord_) return true;
    if (!file_->read(record, cache_)) {
        // A failed read may have changed part of cache_, so it must not be taken for the old
        // record; 0 matches no request, since numbers below 1 are refused first.
        cachedRecord_ = 0;
        return false;
    }
    cachedRecord_ = record;
    return true;
}

// Position 130 gives record 129 / 128 + 1 = 2 and offset 1. A position below 1 gives record 0,
// which loadRecord refuses, so the failure shows at the next read.
void ScratchReader::seek(int position) {
    record_ = position >= 1 ? (position - 1) / kScratchDataBytes + 1 : 0;
    offset_ = position >= 1 ? (position - 1) % kScratchDataBytes : 0;
    hops_ = 0;
}

bool ScratchReader::readBytes(unsigned char* out, std::size_t n) {
    while (n > 0) {
        if (offset_ == kScratchDataBytes) {
            if (!loadRecord(record_)) return false;
            // Continuation 0 fails the first test below, which is how the end of a chain shows.
            // From record 2, the word 257 leads to record 3 and passes, while 129 leads back to
            // record 2 and is refused.
            const int next = static_cast<int>(getWord(cache_.data() + kScratchDataBytes));
            // A chain always moves forward through the file; anything else is a damaged file.
            if (next < 1 || (next - 1) / kScratchDataBytes + 1 <= record_ || ++hops_ > kMaxRecords)
                return false;
            seek(next);
            hops_ = 0;
        }
        if (!loadRecord(record_)) return false;
        // The rest of the request that this record holds, in one copy.
        const std::size_t take = std::min(n, static_cast<std::size_t>(kScratchDataBytes - offset_));
        std::memcpy(out, cache_.data() + offset_, take);
        out += take;
        n -= take;
        offset_ += static_cast<int>(take);
        consumed_ += static_cast<int>(take);
    }
    return true;
}

// After 12 bytes pad is 4; after 16 it is 0, where the outer modulo prevents a skip of 8. nextItem
// must reset consumed_ for each item, or the padding would be measured from the wrong start.
void ScratchReader::align8() {
    unsigned char skip[8];
    const int pad = (8 - consumed_ % 8) % 8;
    readBytes(skip, static_cast<std::size_t>(pad));
}

// Items carry no type letter, so the caller must pass the one from the index; a wrong letter can
// consume the wrong number of bytes and shift the items that follow.
bool ScratchReader::nextItem(char type, ScratchItem& item) {
    item = ScratchItem{};
    consumed_ = 0;
    unsigned char w[8];
    if (!readBytes(w, 4)) return false;
    const auto count = static_cast<std::int32_t>(getWord(w));
    if (count < 0 || type == '-') {
        item.missing = true;
        item.repeat = count < 0 ? -count : count;
        align8();
        return item.repeat > 0;
    }
    item.repeat = count;
    switch (type) {
        case 'I':
        case 'L':
            if (!readBytes(w, 4)) return false;
            item.intValue = static_cast<std::int32_t>(getWord(w));
            break;
        case 'F':
        case 'T': {
            if (!readBytes(w, 4) || !readBytes(w, 8)) return false;
            const std::uint64_t bits = getWord(w) | (static_cast<std::uint64_t>(getWord(w + 4)) << 32);
            item.doubleValue = std::bit_cast<double>(bits);
            break;
        }
        case 'C': {
            bool closed = false;
            while (!closed) {
                if (!readBytes(w, 4)) return false;
                const std::uint32_t word = getWord(w);
                // Bytes behind the closing zero are ignored. A zero character inside a stored text
                // would end it here.
                for (int k = 0; k < 4 && !closed; ++k) {
                    const auto c = static_cast<char>((word >> (8 * (3 - k))) & 0xffu);
                    if (c == '\0') {
                        closed = true;
                    } else {
                        item.text.push_back(c);
                    }
                }
            }
            break;
        }
        default:
            return false;
    }
    align8();
    return item.repeat > 0;
}

std::optional<std::vector<IndexEntry>> ScratchReader::readIndex(std::string_view upperFileName) {
    if (!loadRecord(1)) return std::nullopt;
    if (std::memcmp(cache_.data(), kMagic.data(), kMagic.size()) != 0) return std::nullopt;
    // The header fields are copied out now because readBytes loads other records into cache_.
    const auto count = static_cast<std::int32_t>(getWord(cache_.data() + 8));
    const auto start = static_cast<std::int32_t>(getWord(cache_.data() + 12));
    std::string storedName(reinterpret_cast<const char*>(cache_.data() + 16), kFileNameBytes);
    // Both names are compared as 80 blank-padded characters, so names that differ only beyond that
    // count as equal.
    std::string givenName(upperFileName.substr(0, kFileNameBytes));
    givenName.resize(kFileNameBytes, ' ');
    if (storedName != givenName || count < 0 || count > 100000 || start < 1) return std::nullopt;
    std::vector<IndexEntry> index;
    index.reserve(static_cast<std::size_t>(count));
    seek(start);
    consumed_ = 0;
    for (int i = 0; i < count; ++i) {
        std::array<unsigned char, kEntryBytes> b{};
        if (!readBytes(b.data(), b.size())) return std::nullopt;
        IndexEntry e;
        e.name.assign(reinterpret_cast<const char*>(b.data()), kNameBytes);
        while (!e.name.empty() && e.name.back() == ' ') e.name.pop_back();
        e.type = static_cast<char>(b[31]);
        e.mark = static_cast<char>(b[32]);
        e.count = static_cast<int>(getWord(b.data() + 36));
        e.position = static_cast<int>(getWord(b.data() + 40));
        e.line = static_cast<int>(getWord(b.data() + 44));
        index.push_back(std::move(e));
    }
    return index;
}

}  // namespace orvan::datafile
