/*
 * Keeps one sector set per image, all reached through a single format that also supplies the
 * layout and the sector count. Each image has a 32-bit tag, which set_tag() replaces.
 */
#pragma once

#include <vector>

#include "pof_sectors.h"
#include "pof_smh.h"

// Each image is a sector set of the format.
class POF_SMH_SECTORS final : public POF_ISMH_SECTORS {
 public:
  POF_SMH_SECTORS(const POF_FORMAT& format, int n_images);

  const POF_LAYOUT& get_type() const override { return m_format.get_type(); }
  const POF_ISWIZZLE* get_swizzle() const override { return nullptr; }
  int get_n_images() const override { return static_cast<int>(m_images.size()); }
  int get_n_sectors() const override { return get_type().get_n_sectors(); }
  // at() throws std::out_of_range for an image outside the set, and a negative number, turned into
  // a huge index, fails alike.
  POF_ISECTIONS& get_sector(int image, int index) override { return m_images.at(image).get_sector(index); }
  void set_tag(int image, std::uint32_t tag) override { m_tags.at(image) = tag; }
  POF_ISMH* create_smh(std::string_view part_name) const override;

 private:
  std::string serialize(std::string_view part_name) const;

  POF_FORMAT m_format;
  std::vector<POF_SECTORS> m_images;
  // Indexed by image, as m_images is.
  std::vector<std::uint32_t> m_tags;
};
