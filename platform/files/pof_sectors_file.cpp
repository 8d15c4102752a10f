// A sector set as a file. The payload is the bootloader, the data of the virtual sections and the section bytes.
#include <algorithm>
#include <limits>

#include "pof_container.h"
#include "pof_sectors.h"

namespace {

using PB::POF::SECTOR;

// Leaves out the data, which write stores later as an attachment. read_vsections joins the two
// again by their order.
PB::POF::VSECTION describe_vsection(const POF_IVSECTION& vsection) {
  PB::POF::VSECTION record;
  record.set_name(vsection.get_name());
  record.set_type(static_cast<std::uint32_t>(vsection.get_type()));
  record.set_subtype(static_cast<std::uint32_t>(vsection.get_subtype()));
  record.set_tag(vsection.get_tag());
  return record;
}

POF_VSECTIONSD read_vsections(POF_IINPUT_TRANSPORT& transport, const PB::POF::MANIFEST& manifest) {
  POF_VSECTIONSD vsections;
  for (const PB::POF::VSECTION& record : manifest.vsections()) {
    // The tag is narrowed to 16 bits below. Without this check 65536 would turn into 0 instead of
    // being refused.
    msg_require(record.tag() <= std::numeric_limits<std::uint16_t>::max(),
                "The file is damaged: a virtual section's tag is out of range.");
    // Each record takes the next attachment from the transport, so the records must be visited in
    // manifest order with exactly one read for each.
    vsections.add_vsection({record.name(), static_cast<POF_IVSECTION::TYPE>(record.type()),
                            static_cast<POF_IVSECTION::SUBTYPE>(record.subtype()), pof_read_attachment(transport),
                            static_cast<std::uint16_t>(record.tag())});
  }
  return vsections;
}

bool is_same_section(const SECTOR::SECTION& a, const SECTOR::SECTION& b) {
  return a.type() == b.type() && a.bits() == b.bits() && a.bytes() == b.bytes();
}

// The present mark is not compared, because it is content that read takes over and not a part of
// the layout.
bool is_same_layout(const SECTOR& a, const SECTOR& b) {
  return a.kind() == b.kind() && a.x0() == b.x0() && a.x1() == b.x1() && a.fenra_type() == b.fenra_type() &&
         std::equal(a.sections().begin(), a.sections().end(), b.sections().begin(), b.sections().end(),
                    is_same_section);
}

void require_layout(const POF_SECTORS::SECTOR_RECORDS& found, const POF_LAYOUT& layout, const std::string& part_name) {
  const POF_SECTORS::SECTOR_RECORDS expected = pof_describe_sectors(layout);
  // With both ends given, std::equal also fails when the counts differ. This is what lets read use
  // one index for the manifest's sectors and its own.
  msg_require(std::equal(found.begin(), found.end(), expected.begin(), expected.end(), is_same_layout),
              "The file, made for part %s, has the sectors of another device.", part_name);
}

}  // namespace

// Serves writing and checking alike: write puts these records into the manifest, and
// require_layout builds them from the reader's layout to compare. A field added here is checked on
// reading only if is_same_layout or is_same_section compares it too.
POF_SECTORS::SECTOR_RECORDS pof_describe_sectors(const POF_LAYOUT& layout) {
  POF_SECTORS::SECTOR_RECORDS records;
  for (const POF_SECTOR_LAYOUT& sector : layout.sectors()) {
    SECTOR& record = *records.Add();
    record.set_kind(static_cast<std::uint32_t>(sector.get_id().get_type()));
    record.set_x0(sector.get_id().get_x0());
    record.set_x1(sector.get_id().get_x1());
    record.set_fenra_type(sector.get_id().get_fenra_type());
    for (const POF_SECTION_LAYOUT& section : sector.sections()) {
      SECTOR::SECTION& section_record = *record.add_sections();
      section_record.set_type(static_cast<std::uint32_t>(section.get_section()));
      section_record.set_bits(section.get_num_bits());
      section_record.set_bytes(section.get_num_bytes());
    }
  }
  return records;
}

void POF_SECTORS::write(POF_IOUTPUT_TRANSPORT& transport, const POF_ILEGACY* legacy) const {
  PB::POF::MANIFEST manifest;
  *manifest.mutable_metadata() = m_metadata;
  if (legacy != nullptr) {
    *manifest.mutable_legacy() = pof_describe_legacy(*legacy);
  }
  *manifest.mutable_sectors() = pof_describe_sectors(get_type());
  // The marks belong to the set and not to the layout, so they are added once the records are in
  // place. Records and m_sectors both follow the layout's order.
  for (int index = 0; index < get_n_sectors(); ++index) {
    manifest.mutable_sectors(index)->set_present(m_sectors[index].is_present());
  }
  for (std::size_t index = 0; index < m_vsections.get_n_vsections(); ++index) {
    *manifest.add_vsections() = describe_vsection(m_vsections.get_vsection(index));
  }

  // From here on the order has to match that of read: front, bootloader, virtual sections, section
  // bytes, end.
  pof_write_front(transport, m_format.get_kind(), m_part_name, manifest);
  pof_write_attachment(transport, m_bootloader);
  for (std::size_t index = 0; index < m_vsections.get_n_vsections(); ++index) {
    pof_write_attachment(transport, m_vsections.get_vsection(index).get_data());
  }
  write_sections(transport);
  pof_write_end(transport);
}

void POF_SECTORS::read(POF_IINPUT_TRANSPORT& transport, POF_ILEGACY* legacy) {
  PB::POF::MANIFEST manifest;
  std::string part_name = pof_read_front(transport, m_format.get_kind(), manifest);
  // Must come before read_sections, which takes the number of bytes from the set's layout and not
  // from the file.
  require_layout(manifest.sectors(), get_type(), part_name);
  std::string bootloader = pof_read_attachment(transport);
  POF_VSECTIONSD vsections = read_vsections(transport, manifest);
  // Goes straight into the set's memory. If this or pof_read_end throws, section bytes may have
  // changed, while the members assigned below still have their old values.
  read_sections(transport);
  pof_read_end(transport);

  m_part_name = std::move(part_name);
  m_metadata = manifest.metadata();
  m_bootloader = std::move(bootloader);
  m_vsections = std::move(vsections);
  for (int index = 0; index < get_n_sectors(); ++index) {
    m_sectors[index].set_present(manifest.sectors(index).present());
  }
  // With a null pointer the file's legacy record is ignored; without a record the caller's object
  // is left as it was.
  if (legacy != nullptr && manifest.has_legacy()) {
    pof_apply_legacy(manifest.legacy(), *legacy);
  }
}

// Writes no lengths or separators and does not skip absent sectors, so the number of bytes depends
// on the layout alone.
void POF_SECTORS::write_sections(POF_IOUTPUT_TRANSPORT& transport) const {
  for (const POF_SECTOR& sector : m_sectors) {
    for (const POF_SECTION& section : sector.sections()) {
      transport.write(section.bytes());
    }
  }
}

void POF_SECTORS::read_sections(POF_IINPUT_TRANSPORT& transport) {
  for (POF_SECTOR& sector : m_sectors) {
    for (POF_SECTION& section : sector.sections()) {
      transport.read(section.bytes());
    }
  }
}
