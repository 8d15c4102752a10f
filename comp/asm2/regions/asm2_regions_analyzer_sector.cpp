/*
 * Compares the bits of one sector with those of a reference and words the differences as messages
 * that name the bit and its address. The mask and section methods first check that both sides have
 * the size of the section, because the byte comparers below them read both sides by one length.
 * Bits found to differ there pass one filter and collect in m_msgs until attach_messages hands
 * them to a parent message. compare_vectors stands apart and writes its findings to a stream of
 * the caller. set_defined_bytes compares nothing but merges masks, and can fail on a bit that is
 * already taken.
 */
#include <algorithm>
#include <bit>
#include <cstring>
#include <sstream>

#include "cvtl_bits.h"
#include "pof_sys.h"
#include "prsec_sys.h"
#include "regions/asm2_regions_analyzer_base.h"
#include "regions/asm2_regions_bit_lookup.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"

ASM2_MODULE("asm2_regions_analyzer");

namespace {

using WORD = std::uint64_t;
constexpr std::size_t WORD_BYTES = sizeof(WORD);

// The bit location finder breaks its text into lines, as for a log ("bit b of \n" and then its attributes, one a line).
// A message names a bit in one line, so each break becomes a blank, and the blanks before it go.
std::string as_one_line(std::string_view text) {
  std::string line;
  for (const char character : text) {
    if (character != '\n') {
      line += character;
      continue;
    }
    // On a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // line is erased. "bit b of \nX\n" becomes "bit b of X": the blank before the break goes, one
    // is put back, and the last one is trimmed after the loop.
    line.erase(line.find_last_not_of(' ') + 1);
    line += ' ';
  }
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// How many differing entries of the vectors are listed before the rest is skimmed.
constexpr int MAX_LISTED_VECTORS = 16;

// Calls `visit` with the index of each byte whose `differs` is not 0, in ascending order. Whole words that do not
// differ are passed over at once.
template <class DIFFERS, class VISIT>
void for_each_differing_byte(std::size_t size, DIFFERS differs, VISIT visit) {
  std::size_t index = 0;
  // A word is read only where all its bytes lie within size. With size 20, words start at 0 and 8,
  // and bytes 16 to 19 are left to the loop below. The byte order of a word does not matter, since
  // it is only tested for 0 and its bytes are then looked at singly.
  for (; index + WORD_BYTES <= size; index += WORD_BYTES) {
    if (differs.word(index) == 0) {
      continue;
    }
    for (std::size_t byte = index; byte < index + WORD_BYTES; ++byte) {
      if (differs.byte(byte) != 0) {
        visit(byte);
      }
    }
  }
  for (; index < size; ++index) {
    if (differs.byte(index) != 0) {
      visit(index);
    }
  }
}

// The bits of `mask` in which `ref` and `data` differ.
struct MASKED_DIFFERENCE {
  ASM2_BYTES mask;
  ASM2_BYTES ref;
  ASM2_BYTES data;

  WORD word(std::size_t i) const {
    // Bits outside the mask drop out after the XOR: mask 0x0F, ref 0x3C and data 0x35 differ in
    // 0x09, and both of those bits are in the mask. word() must be 0 exactly when byte() is 0 for
    // each of its bytes, or differences would be passed over.
    return cvtl_load<WORD>(&mask[i]) & (cvtl_load<WORD>(&ref[i]) ^ cvtl_load<WORD>(&data[i]));
  }
  std::uint8_t byte(std::size_t i) const { return static_cast<std::uint8_t>(mask[i] & (ref[i] ^ data[i])); }
};

// The bits that are set.
struct SET_BITS {
  ASM2_BYTES bytes;

  WORD word(std::size_t i) const { return cvtl_load<WORD>(&bytes[i]); }
  std::uint8_t byte(std::size_t i) const { return bytes[i]; }
};

}  // namespace

const char* ASM2_SECTOR_MASK_ANALYZER::SECTOR_ID::get_sector_type_name() const {
  // The database has no sectors of these two kinds.
  const bool is_known =
      m_type < POF_SECTOR_TYPE::MAX_TYPE && m_type != POF_SECTOR_TYPE::HBM && m_type != POF_SECTOR_TYPE::SDM;
  // A type outside the table never reaches the name lookup, so this can be used in messages about
  // any sector id.
  return is_known ? pof_sector_type_name(m_type) : "<UNDEFINED>";
}

ASM2_SECTOR_MASK_ANALYZER::ASM2_SECTOR_MASK_ANALYZER(const SECTOR_ID& sector_id, const ASMMDB_ITYPE_SECTOR& sector_type,
                                                     ASM2_REGIONS_ANALYZER& analyzer)
    : m_sector_id(sector_id), m_sector_type(sector_type), m_analyzer(analyzer) {}

ASM2_SECTOR_MASK_ANALYZER::~ASM2_SECTOR_MASK_ANALYZER() = default;

std::size_t ASM2_SECTOR_MASK_ANALYZER::get_num_bytes(IASMMDB_PARSE_SECTION_TYPE nspace) const {
  const ASMMDB_ITYPE_SECTION& section = m_sector_type.get_bounds().get_section(nspace);
  // An empty section counts as 0 bytes whatever its width says. For the others the size follows
  // from the width in bits, so the last byte may hold bits beyond the width.
  return section.get_size() == 0 ? 0 : cvtl_bytes_for_bits(std::size_t{section.get_width()});
}

ASMMDB_TYPE_DPOS ASM2_SECTOR_MASK_ANALYZER::get_dpos_offset(IASMMDB_PARSE_SECTION_TYPE nspace,
                                                            std::uint32_t offset) const {
  // The offset counts bits from the start of the section, as byte index * 8 + bit. The section
  // must be defined, so callers that may meet an undefined one have to test for that first, as
  // compare_masks does.
  ASM2_ASSERT(m_sector_type.get_bounds().is_defined(nspace), "Illegal nspace %s for %s sector (%d, %d)",
              ASMMDB_TYPE_NSPACE(nspace).str(), m_sector_id.get_sector_type_name(), m_sector_id.get_x0(),
              m_sector_id.get_x1());
  return m_sector_type.get_position(nspace, offset);
}

std::string ASM2_SECTOR_MASK_ANALYZER::locate_source_of_bit(IASMMDB_PARSE_SECTION_TYPE nspace,
                                                            std::uint32_t offset) const {
  const ASMMDB_TYPE_DPOS position = get_dpos_offset(nspace, offset);
  std::ostringstream out;
  // The finder is optional and may also return an empty text for a bit. In both cases the message
  // falls back to the address alone, which is why the address is added in every case.
  if (ASM2_IREGIONS_BIT_LOOKUP* finder = m_analyzer.get_bit_location_finder(); finder != nullptr) {
    if (const std::string source = finder->get_bit_location_string(m_sector_id, position); !source.empty()) {
      out << as_one_line(source) << ", ";
    }
  }
  out << "address: " << address_of_bit(nspace, offset);
  return std::move(out).str();
}

std::string ASM2_SECTOR_MASK_ANALYZER::address_of_bit(IASMMDB_PARSE_SECTION_TYPE nspace, std::uint32_t offset) const {
  const ASMMDB_TYPE_DPOS position = get_dpos_offset(nspace, offset);
  std::ostringstream out;
  out << m_sector_id << ' ';
  // A name space of size 1 is described by the bare position. The others are given as data and
  // address coordinates, and a position without coordinates still yields a text, so that building
  // a message does not fail here.
  if (ASMMDB_TYPE_NSPACE(nspace).get_size() == 1) {
    out << position;
  } else if (const auto coordinates = m_sector_type.get_coordinates(position)) {
    out << ASMMDB_TYPE_NSPACE(nspace) << " <data=" << coordinates->m_data << " add=" << coordinates->m_address << '>';
  } else {
    out << "<unknown>";
  }
  return std::move(out).str();
}

// A mask of a region holds only bits that the part has, so a bit of the reference that is none, and that the
// current mask therefore lacks, is damage and no sign of another revision. Looked at only when the masks differ.
void ASM2_SECTOR_MASK_ANALYZER::refuse_bits_of_no_part(IASMMDB_PARSE_SECTION_TYPE nspace, const ASMM_IMASK& ref_data,
                                                       ASM2_BYTES data, const std::string& name) const {
  ASM2_IREGIONS_BIT_LOOKUP* finder = m_analyzer.get_bit_location_finder();
  if (finder == nullptr) {
    return;
  }
  const ASM2_BYTES ref = asm2_bytes_of(ref_data);
  for (std::size_t index = 0; index < ref.size(); ++index) {
    // Keeps the bits set in the reference and clear in the current mask: 0x16 against 0x12 leaves
    // 0x04, which in byte 3 is offset 26. Bits that only the current mask has are not examined.
    // The 0xFF cuts off the high bits that ~ sets when it widens the byte to int.
    const auto only_in_ref = static_cast<unsigned>(ref[index] & ~data[index] & 0xFFU);
    for (unsigned bit = 0; (only_in_ref >> bit) != 0; ++bit) {
      const std::size_t offset = index * 8 + bit;
      if (((only_in_ref >> bit) & 1U) == 0) {
        continue;
      }
      // The width is tested before the offset is turned into a position, because a bit in the
      // unused end of the last byte has no place in the section to look up.
      msg_require(offset < ref_data.get_width(), "its %s mask sets bit %u in %s sector (%d, %d), of a mask of %u bits",
                  name, offset, m_sector_id.get_sector_type_name(), m_sector_id.get_x0(), m_sector_id.get_x1(),
                  ref_data.get_width());
      const auto offset32 = static_cast<std::uint32_t>(offset);
      msg_require(finder->has_bit(m_sector_id, get_dpos_offset(nspace, offset32)),
                  "its %s mask sets the bit at %s, which the part does not have", name,
                  address_of_bit(nspace, offset32));
    }
  }
}

void ASM2_SECTOR_MASK_ANALYZER::add_bit_error(IASMMDB_PARSE_SECTION_TYPE nspace, std::size_t offset, bool ref_bit,
                                              bool bit) {
  // The filter is asked before the location text is built, so bits that are not reported cost no
  // look-up. It affects the messages only: the comparison that found the bit still returns its
  // result as a mismatch.
  if (!m_analyzer.is_bit_to_report(m_sector_id, nspace, offset)) {
    return;
  }
  m_msgs.emplace_back(MSG_ASM2::E::ASM2_PR_BIT_ERROR_INFO(
      locate_source_of_bit(nspace, static_cast<std::uint32_t>(offset)), ref_bit ? 1 : 0, bit ? 1 : 0));
}

void ASM2_SECTOR_MASK_ANALYZER::analyze_mask_compare_failure(IASMMDB_PARSE_SECTION_TYPE nspace, std::size_t index,
                                                             std::uint8_t ref_byte, std::uint8_t data_byte,
                                                             const std::string& name) {
  // The bytes arrive already masked where a mask applies, so each bit that differs here counts.
  // Bit 0 is the lowest: byte 5 with ref 0x12 and data 0x10 differs in bit 1, which is reported as
  // offset 41 with 1 expected and 0 found.
  m_analyzer.get_vdebug() << "Found a mismatch on byte " << index << " in masked " << name << '\n';
  for (unsigned bit = 0; bit < 8; ++bit) {
    const bool ref_bit = ((ref_byte >> bit) & 1U) != 0;
    const bool data_bit = ((data_byte >> bit) & 1U) != 0;
    if (ref_bit != data_bit) {
      add_bit_error(nspace, index * 8 + bit, ref_bit, data_bit);
    }
  }
}

// Only the first byte that differs is looked at.
bool ASM2_SECTOR_MASK_ANALYZER::compare_bytes(IASMMDB_PARSE_SECTION_TYPE nspace, ASM2_BYTES ref, ASM2_BYTES data,
                                              const std::string& name) {
  // Reads ref.size() bytes from both sides, so the callers must have checked that the sizes agree.
  // Two empty sections are equal.
  if (std::memcmp(ref.data(), data.data(), ref.size()) == 0) {
    return true;
  }
  // memcmp has found a difference, so neither iterator can be at its end and both may be
  // dereferenced.
  const auto [ref_byte, data_byte] = std::ranges::mismatch(ref, data);
  analyze_mask_compare_failure(nspace, static_cast<std::size_t>(ref_byte - ref.begin()), *ref_byte, *data_byte, name);
  return false;
}

bool ASM2_SECTOR_MASK_ANALYZER::compare_masked_bytes(IASMMDB_PARSE_SECTION_TYPE nspace, ASM2_BYTES mask, ASM2_BYTES ref,
                                                     ASM2_BYTES data, const std::string& name) {
  bool is_equal = true;
  // Unlike compare_bytes, this goes on after the first mismatch and reports every byte that
  // differs under the mask. The length is taken from the mask, so ref and data must be at least as
  // long.
  for_each_differing_byte(mask.size(), MASKED_DIFFERENCE{mask, ref, data}, [&](std::size_t index) {
    analyze_mask_compare_failure(nspace, index, mask[index] & ref[index], mask[index] & data[index], name);
    is_equal = false;
  });
  return is_equal;
}

// The analyzer clears the differences that it accounts for a word at a time, so that only the others cost a look-up.
bool ASM2_SECTOR_MASK_ANALYZER::diff_bytes(IASMMDB_PARSE_SECTION_TYPE nspace, ASM2_BYTES ref, ASM2_BYTES data) {
  // The result has the opposite sense to the compare methods: true means that differences remain
  // which the analyzer could not account for, false that there are none.
  if (std::memcmp(ref.data(), data.data(), ref.size()) == 0) {
    return false;
  }
  std::vector<std::uint8_t> differences(ref.size());
  std::ranges::transform(ref, data, differences.begin(), std::bit_xor<>());
  // Clears bits in the vector in place, so it has to run before the scan below, which takes
  // whatever is still set as unexplained.
  m_analyzer.account_for_differences(*this, nspace, differences);
  bool has_unaccounted = false;
  for_each_differing_byte(differences.size(), SET_BITS{differences}, [&](std::size_t index) {
    // bits & (bits - 1) drops the lowest set bit, so the loop runs once per difference: 0x28 gives
    // bit 3, then 0x20 gives bit 5, then 0 ends it.
    for (unsigned bits = differences[index]; bits != 0; bits &= bits - 1) {
      const std::size_t offset = index * 8 + static_cast<std::size_t>(std::countr_zero(bits));
      add_bit_error(nspace, offset, cvtl_get_bit(ref.data(), offset), cvtl_get_bit(data.data(), offset));
    }
    has_unaccounted = true;
  });
  return has_unaccounted;
}

bool ASM2_SECTOR_MASK_ANALYZER::compare_masks(IASMMDB_PARSE_SECTION_TYPE nspace, const ASMM_IMASK& ref_data,
                                              const ASMM_IMASK& data, const std::string& name) {
  // A section that this sector type does not define has nothing to compare and counts as equal.
  // The test must come first, since the position look-ups further down assert that the section is
  // defined.
  if (!m_sector_type.get_bounds().is_defined(nspace)) {
    return true;
  }
  const std::size_t num_bytes = get_num_bytes(nspace);
  ASM2_ASSERT(num_bytes == cvtl_bytes_for_bits(std::size_t{ref_data.get_width()}),
              "num_bytes == BITS_TO_BYTES(ref_data.get_width())");
  ASM2_ASSERT(data.get_width() == ref_data.get_width(), "data.get_width() == ref_data.get_width()");
  if (compare_bytes(nspace, asm2_bytes_of(ref_data), asm2_bytes_of(data), name)) {
    return true;
  }
  // Runs after compare_bytes has queued its bit errors, and over the whole mask rather than only
  // the first byte that differs.
  refuse_bits_of_no_part(nspace, ref_data, asm2_bytes_of(data), name);
  return false;
}

std::size_t ASM2_SECTOR_MASK_ANALYZER::check_section(IASMMDB_PARSE_SECTION_TYPE nspace, const POF_ISECTION& ref_data,
                                                     const POF_ISECTION& data) const {
  ASM2_ASSERT(m_sector_type.get_bounds().is_defined(nspace), "m_sector_type.get_bounds().is_defined(nspace)");
  const std::size_t num_bytes = get_num_bytes(nspace);
  ASM2_ASSERT(num_bytes == ref_data.bytes().size(), "num_bytes == ref_data.get_type().get_num_bytes()");
  ASM2_ASSERT(num_bytes == data.bytes().size(), "num_bytes == data.get_type().get_num_bytes()");
  return num_bytes;
}

bool ASM2_SECTOR_MASK_ANALYZER::compare_sections(IASMMDB_PARSE_SECTION_TYPE nspace, const POF_ISECTION& ref_data,
                                                 const POF_ISECTION& data, const std::string& name) {
  // The returned size is not needed here. The call is made for its assertions, on which the memcmp
  // in compare_bytes relies.
  check_section(nspace, ref_data, data);
  return compare_bytes(nspace, ref_data.bytes(), data.bytes(), name);
}

bool ASM2_SECTOR_MASK_ANALYZER::compare_masked_sections(IASMMDB_PARSE_SECTION_TYPE nspace, const ASMM_IMASK& mask,
                                                        const POF_ISECTION& ref_data, const POF_ISECTION& data,
                                                        const std::string& name) {
  const std::size_t num_bytes = check_section(nspace, ref_data, data);
  ASM2_ASSERT(num_bytes == cvtl_bytes_for_bits(std::size_t{mask.get_width()}),
              "num_bytes == BITS_TO_BYTES(mask.get_width())");
  return compare_masked_bytes(nspace, asm2_bytes_of(mask), ref_data.bytes(), data.bytes(), name);
}

// The name goes unused because the messages from diff_bytes are built from bit locations alone.
// True means an unexplained difference, so the result must not be read like that of
// compare_sections.
bool ASM2_SECTOR_MASK_ANALYZER::diff_sections(IASMMDB_PARSE_SECTION_TYPE nspace, const POF_ISECTION& ref_data,
                                              const POF_ISECTION& data, const std::string& /*name*/) {
  check_section(nspace, ref_data, data);
  return diff_bytes(nspace, ref_data.bytes(), data.bytes());
}

void ASM2_SECTOR_MASK_ANALYZER::set_defined_bytes(IASMMDB_PARSE_SECTION_TYPE nspace, ASM2_WRITABLE_BYTES acc,
                                                  ASM2_BYTES mask, bool check_overlap) {
  const std::size_t num_bytes = get_num_bytes(nspace);
  ASM2_ASSERT(acc.size() == num_bytes && mask.size() == num_bytes,
              "acc.size() == num_bytes && mask.size() == num_bytes");
  if (check_overlap) {
    // The overlap has to be looked for before the OR, because afterwards acc contains every bit of
    // the mask. With acc 0x0C and mask 0x14 the shared bit is 2. Without check_overlap such bits
    // are merged silently.
    if (const std::optional<std::size_t> offset = bitwise_find_common(acc, mask)) {
      const auto bit = static_cast<std::uint32_t>(*offset);
      const std::vector<int> regions = m_analyzer.bit_is_set_for_regions(
          m_sector_id.get_type(), m_sector_id.get_x0(), m_sector_id.get_x1(), get_dpos_offset(nspace, bit));
      // The analyzer may name fewer than two regions for the bit, and -1 then stands in for each
      // one that is lacking.
      msg_fail("Found illegal overlapping bit %s in regions %d and %d", locate_source_of_bit(nspace, bit),
               regions.empty() ? -1 : regions[0], regions.size() < 2 ? -1 : regions[1]);
    }
  }
  bitwise_or(acc, mask, acc);
}

bool ASM2_SECTOR_MASK_ANALYZER::compare_vectors(const PRSEC_IVECTORS& ref_vectors, const PRSEC_IVECTORS& vectors,
                                                const std::string& name, std::ostream& out) {
  msg_require(vectors.get_type() == ref_vectors.get_type(), "vectors.get_type() == ref_vectors.get_type()");
  msg_require(vectors.get_vector_sizes() == ref_vectors.get_vector_sizes(),
              "vectors.get_vector_sizes() == ref_vectors.get_vector_sizes()");
  const auto location = [&](std::uint64_t entry) {
    // The entries are themselves bit offsets into the CRAM section, so a differing pair can be
    // shown as two locations.
    return locate_source_of_bit(IASMMDB_PARSE_SECTION_TYPE::CRAM, static_cast<std::uint32_t>(entry));
  };
  int listed = 0;
  for (int size = 1; size < vectors.get_vector_sizes(); ++size) {
    const std::span<const std::uint64_t> ref_entries = ref_vectors.get_entries(size);
    const std::span<const std::uint64_t> entries = vectors.get_entries(size);
    msg_require(ref_entries.size() == entries.size(),
                "Number of %d-bit %s for CORE sector (%d, %d) doesn't match reference %s", size, name,
                m_sector_id.get_x0(), m_sector_id.get_x1(), name);
    // Once enough are listed, each later size shows only whether its first entry differs.
    const std::size_t count = listed >= MAX_LISTED_VECTORS ? std::min<std::size_t>(entries.size(), 1) : entries.size();
    for (std::size_t entry = 0; entry < count;) {
      if (ref_entries[entry] == entries[entry]) {
        ++entry;
        continue;
      }
      out << "Expected " << name << ": " << location(ref_entries[entry]) << ",\n"
          << "                 got: " << location(entries[entry]) << '\n';
      // Leaves only the loop over this size. The later sizes still have their entry counts
      // checked, and each can add one more line, so the total may exceed the limit. The result is
      // already settled as false by then.
      if (++listed >= MAX_LISTED_VECTORS) {
        break;
      }
      // After a listed difference the scan resumes size entries further on, so for size 4 a
      // difference at entry 5 is followed by entry 9.
      entry += static_cast<std::size_t>(size);
    }
  }
  return listed == 0;
}

void ASM2_SECTOR_MASK_ANALYZER::attach_messages(MSG_POST& parent) {
  for (std::unique_ptr<MSG_POST>& message : m_msgs) {
    // release() gives up ownership, so the parent is responsible for the message from here on. The
    // emptied pointers are then cleared, so that a second call does not pass null messages on.
    parent.add_submessage(message.release());
  }
  m_msgs.clear();
}
