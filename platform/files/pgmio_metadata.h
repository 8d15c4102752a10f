#pragma once

#include <string>
#include <utility>

#include "pgmio_pof2.h"
#include "pof_io.h"
#include "pof_manifest.pb.h"

// It makes the front of every first-generation file: the header, the manifest and the first attachment.
class PGMIO_METADATA final : public PGMIO_IPOF2_METADATA {
 public:
  const std::string& get_creator() const override { return m_record.creator(); }
  const std::string& get_device() const override { return m_part_name; }
  const std::string& get_icd_device() const override { return m_record.icd_device(); }
  const std::string& get_icd_version() const override { return m_record.icd_version(); }
  const std::string& get_comment() const override { return m_record.comment(); }
  PGMIO_TRACELET_INFO get_tracelet_info() const override;
  const std::string& get_encrypted_ip_code() const override { return m_record.encrypted_ip_code(); }
  std::uint32_t get_pofid() const override { return m_record.pofid(); }
  const std::string& get_project_hash() const override { return m_record.project_hash(); }
  std::uint32_t get_prpof_id() const override { return m_record.prpof_id(); }
  std::vector<std::uint64_t> get_prpof_ids() const override {
    return {m_record.prpof_ids().begin(), m_record.prpof_ids().end()};
  }

  void set_creator(std::string creator) override { m_record.set_creator(std::move(creator)); }
  void set_device(std::string part_name) override { m_part_name = std::move(part_name); }
  void set_icd_device(std::string icd_device) override { m_record.set_icd_device(std::move(icd_device)); }
  void set_icd_version(std::string icd_version) override { m_record.set_icd_version(std::move(icd_version)); }
  void set_comment(std::string comment) override { m_record.set_comment(std::move(comment)); }
  void set_tracelet_info(PGMIO_TRACELET_INFO info) override;
  void set_encrypted_ip_code(std::string code) override { m_record.set_encrypted_ip_code(std::move(code)); }
  void set_pofid(std::uint32_t pofid) override { m_record.set_pofid(pofid); }
  void set_project_hash(std::string hash) override { m_record.set_project_hash(std::move(hash)); }
  void set_prpof_id(std::uint32_t id) override { m_record.set_prpof_id(id); }
  void set_prpof_ids(std::span<const std::uint64_t> ids) override {
    m_record.mutable_prpof_ids()->Assign(ids.begin(), ids.end());
  }

  // Both throw MSG_USER_ERROR with the reason. The manifest holds everything but the metadata.
  void write_front(POF_IOUTPUT_TRANSPORT& transport, POF_FILE_KIND kind, PB::POF::POF2_MANIFEST manifest) const;
  PB::POF::POF2_MANIFEST read_front(POF_IINPUT_TRANSPORT& transport, POF_FILE_KIND kind);

 private:
  std::string m_part_name;
  PB::POF::POF2_METADATA m_record;
  std::string m_tracelet_debug_files;
};
