/*
 * Builds the file of a sensitivity map and the bit counts that go with it. Each image is a full
 * POF_SECTORS of one format, so a CRAM section has the same index and size in all of them.
 * create_smh serializes the images behind one manifest, then walks the sectors and lets POF_SMH
 * count the set CRAM bits.
 */
#include "pof_smh_sectors.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <sstream>

#include "cvtl_bits.h"
#include "pof_container.h"
#include "pof_module.h"
#include "pof_transport.h"

namespace {

constexpr std::size_t WORD_BITS = 64;

class POF_SMH final : public POF_ISMH {
 public:
  POF_SMH(std::string file, std::size_t n_images) : m_file(std::move(file)), m_image_bits(n_images) {}

  std::span<const std::uint8_t> get_data() const override { return gen_as_bytes(m_file); }
  std::uint64_t get_num_sensitive_bits() const override { return m_design_bits; }
  std::uint64_t get_num_sensitive_bits(int image) const override { return m_image_bits.at(image); }
  std::uint64_t get_num_cram_bits() const override { return m_cram_bits; }

  // Counts one sector's CRAM section, given by its bytes in each image.
  void count(std::size_t num_bits, std::span<const std::uint8_t* const> images) {
    // Added once per sector however many images there are, so it is the size of the CRAM and not
    // of the file.
    m_cram_bits += num_bits;
    for (std::size_t first = 0; first < num_bits; first += WORD_BITS) {
      // Merges the images, so that a bit set in several of them counts once for the design. Words
      // 0011 and 0110 add 2 to each image but 3 to the design.
      std::uint64_t in_any_image = 0;
      for (std::size_t image = 0; image < images.size(); ++image) {
        if (const std::uint64_t word = load_word(images[image] + first / 8, num_bits - first); word != 0) {
          m_image_bits[image] += std::popcount(word);
          in_any_image |= word;
        }
      }
      m_design_bits += std::popcount(in_any_image);
    }
  }

 private:
  static std::uint64_t load_word(const std::uint8_t* bytes, std::size_t bits_left) {
    // A full load at the end could run past the data. Of 70 bits the second step has 6 left: it
    // copies one byte and masks off the upper two bits, so padding is not counted.
    if (bits_left >= WORD_BITS) {
      return cvtl_load<std::uint64_t>(bytes);
    }
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, cvtl_bytes_for_bits(bits_left));
    return word & cvtl_low_mask(bits_left);
  }

  std::string m_file;
  std::vector<std::uint64_t> m_image_bits;
  std::uint64_t m_design_bits = 0;
  std::uint64_t m_cram_bits = 0;
};

}  // namespace

POF_SMH_SECTORS::POF_SMH_SECTORS(const POF_FORMAT& format, int n_images) : m_format(format) {
  POF_ASSERT(format.get_kind() == POF_FILE_KIND::SMH, "A sensitivity map needs an SMH format");
  // Has to precede resize, where a negative count would convert to a huge unsigned size.
  POF_ASSERT(n_images >= 0, "n_images >= 0");
  m_tags.resize(n_images);
  m_images.reserve(n_images);
  for (int image = 0; image < n_images; ++image) {
    m_images.emplace_back(format);
  }
}

POF_ISMH* POF_SMH_SECTORS::create_smh(std::string_view part_name) const {
  auto smh = std::make_unique<POF_SMH>(serialize(part_name), m_images.size());
  std::vector<const std::uint8_t*> images(m_images.size());
  for (int index = 0; index < get_n_sectors(); ++index) {
    if (const POF_ITYPE_SECTION* cram = get_type().get_sector(index).get_section_type(POF_SECTION_TYPE::CRAM)) {
      // The section found in the layout exists in each image too, since all were made from the
      // same format.
      std::ranges::transform(m_images, images.begin(), [index](const POF_SECTORS& image) {
        return image.get_sector(index).get_section(POF_SECTION_TYPE::CRAM)->get_data();
      });
      smh->count(cram->get_num_bits(), images);
    }
  }
  return smh.release();
}

std::string POF_SMH_SECTORS::serialize(std::string_view part_name) const {
  PB::POF::SMH_MANIFEST manifest;
  *manifest.mutable_sectors() = pof_describe_sectors(get_type());
  manifest.mutable_tags()->Add(m_tags.begin(), m_tags.end());

  std::ostringstream out;
  POF_OUTPUT_TRANSPORT transport(out);
  pof_write_front(transport, POF_FILE_KIND::SMH, part_name, manifest);
  for (const POF_SECTORS& image : m_images) {
    image.write_sections(transport);
  }
  pof_write_end(transport);
  return std::move(out).str();
}
