#include "pgmio_metadata.h"

#include "pof_container.h"

PGMIO_TRACELET_INFO PGMIO_METADATA::get_tracelet_info() const {
  return {m_record.has_tracelet_crc() ? m_record.tracelet_crc().c_str() : nullptr,
          m_record.tracelet_debug_files_follow() ? &m_tracelet_debug_files : nullptr};
}

void PGMIO_METADATA::set_tracelet_info(PGMIO_TRACELET_INFO info) {
  if (info.crc != nullptr) {
    m_record.set_tracelet_crc(std::string(info.crc));
  } else {
    m_record.clear_tracelet_crc();
  }
  m_record.set_tracelet_debug_files_follow(info.debug_files != nullptr);
  m_tracelet_debug_files = info.debug_files != nullptr ? *info.debug_files : "";
}

void PGMIO_METADATA::write_front(POF_IOUTPUT_TRANSPORT& transport, POF_FILE_KIND kind,
                                 PB::POF::POF2_MANIFEST manifest) const {
  *manifest.mutable_metadata() = m_record;
  pof_write_front(transport, kind, m_part_name, manifest);
  if (m_record.tracelet_debug_files_follow()) {
    pof_write_attachment(transport, m_tracelet_debug_files);
  }
}

PB::POF::POF2_MANIFEST PGMIO_METADATA::read_front(POF_IINPUT_TRANSPORT& transport, POF_FILE_KIND kind) {
  PB::POF::POF2_MANIFEST manifest;
  m_part_name = pof_read_front(transport, kind, manifest);
  m_record = manifest.metadata();
  m_tracelet_debug_files = m_record.tracelet_debug_files_follow() ? pof_read_attachment(transport) : "";
  return manifest;
}
