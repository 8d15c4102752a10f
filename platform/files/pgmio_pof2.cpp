// The first-generation files. After their front, the payload is the data sections and then the masks.
#include "pgmio_pof2.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "cvtl_bits.h"
#include "fio_output_file.h"
#include "fio_sys.h"
#include "pgmio_metadata.h"
#include "pgmio_sections.h"
#include "pof_container.h"
#include "pof_module.h"
#include "pof_sums.h"
#include "pof_transport.h"

namespace {

using section_t = PGMIO_IPOF2_BITSDESC::section_t;

// A PMSF's data sections go out in this order, whatever order the design added them in. A design
// section whose id is not listed here is left out of the file.
constexpr std::array PMSF_DATA_SECTIONS{section_t::OPTION, section_t::CRAM, section_t::CFF, section_t::ERAM};

// Runs `write` on a transport over a new file. A MSG_USER_ERROR from opening, writing or finishing
// becomes a failed result, while other exceptions pass through to the caller.
POF_RESULT write_file(const FIO_PATH& path, const std::function<void(POF_IOUTPUT_TRANSPORT&)>& write) {
  return pof_result_of([&] {
    FIO_OUTPUT_FILE file(path.fullpath());
    // A file that does not open, or whose stream fails, says why as the system does, where the transport would only
    // say that the write failed.
    msg_require(file.is_open(), "%s", file.failure());
    POF_OUTPUT_TRANSPORT transport(file.stream());
    try {
      write(transport);
    } catch (const MSG_USER_ERROR&) {
      // Finishing a failed stream discards the file, and gives the system's reason.
      if (!file.stream() && !file.finish()) {
        // This replaces the transport's error, which is dropped as the new one is thrown from its
        // handler.
        msg_fail("%s", file.failure());
      }
      // With a sound stream the fault lies in the contents, such as a part name above its limit,
      // so the error's own reason is the one to report.
      throw;
    }
    // Finishing can fail after each write went through, so success is reported only once it has
    // worked.
    msg_require(file.finish(), "%s", file.failure());
  });
}

// Through the one door of a run's inputs, bounded and noted as the second generation's containers are.
POF_RESULT read_file(const FIO_PATH& path, std::string_view noun,
                     const std::function<void(POF_IINPUT_TRANSPORT&)>& read) {
  // The input's constructor reports failure by throwing, so it runs inside a pof_result_of of its
  // own. The optional carries the input out of that lambda, and it is used only when `opened` is a
  // success.
  std::optional<POF_CONTAINER_INPUT> file;
  const POF_RESULT opened = pof_result_of([&] { file.emplace(path.fullpath(), noun); });
  return opened ? file->read_with(read) : opened;
}

// A SOF has no masks, an MSF no data, and only a SOF has legacy options.
POF_RESULT write_contents(const FIO_PATH& path, POF_FILE_KIND kind, const PGMIO_IPOF2_METADATA& metadata,
                          const PGMIO_DATA& data, const PGMIO_MASK& mask, const PGMIO_IPOF2_LEGACY* legacy = nullptr) {
  PB::POF::POF2_MANIFEST manifest;
  // Left unset without options, so that has_legacy() tells a reader whether there is anything to
  // apply.
  if (legacy != nullptr) {
    *manifest.mutable_legacy() = pof_describe_legacy(*legacy);
  }
  *manifest.mutable_data() = data.list().describe();
  // The mask's name travels as the manifest's region, and read_contents gives it back through
  // set_name.
  manifest.set_region(mask.get_name());
  *manifest.mutable_masks() = mask.list().describe();

  return write_file(path, [&](POF_IOUTPUT_TRANSPORT& transport) {
    pof_own<const PGMIO_METADATA>(metadata).write_front(transport, kind, manifest);
    // Nothing in the payload marks where a section begins. The lists must go out in the order of
    // their records in the manifest, data before masks, since a reader works out each length from
    // those records.
    data.list().write(transport);
    mask.list().write(transport);
    pof_write_end(transport);
  });
}

// What the caller has no object for is read, checked and dropped.
POF_RESULT read_contents(const FIO_PATH& path, POF_FILE_KIND kind, PGMIO_IPOF2_METADATA& metadata,
                         PGMIO_IPOF2_DATA* data, PGMIO_IPOF2_MASK* mask, PGMIO_IPOF2_LEGACY* legacy = nullptr) {
  return read_file(path, pof_file_kind_name(kind), [&](POF_IINPUT_TRANSPORT& transport) {
    // All is read into locals first and moved to the caller's objects only after pof_read_end has
    // checked the payload's CRC. A file that fails on the way leaves those objects as they were.
    PGMIO_METADATA read_metadata;
    const PB::POF::POF2_MANIFEST manifest = read_metadata.read_front(transport, kind);
    // These constructors consume the payload, so their order is the order of the file. Both run
    // for each kind, even when the caller wants only one list, because the CRC follows the last
    // section.
    PGMIO_SECTION_LIST read_data(manifest.data(), transport);
    PGMIO_SECTION_LIST read_masks(manifest.masks(), transport);
    pof_read_end(transport);

    pof_own<PGMIO_METADATA>(metadata) = std::move(read_metadata);
    if (data != nullptr) {
      pof_own<PGMIO_DATA>(*data).list() = std::move(read_data);
    }
    if (mask != nullptr) {
      mask->set_name(manifest.region());
      pof_own<PGMIO_MASK>(*mask).list() = std::move(read_masks);
    }
    // A file without legacy options leaves the caller's values untouched.
    if (legacy != nullptr && manifest.has_legacy()) {
      pof_apply_legacy(manifest.legacy(), *legacy);
    }
  });
}

// Builds the data of a PMSF: the design's bits where the mask has ones and zeros elsewhere. A
// design byte of 0xF5 under a mask byte of 0x3C gives 0x34. A section that the masks lack is
// copied whole, and one that the design lacks is skipped.
PGMIO_DATA make_partial_data(const PGMIO_DATA& design, const PGMIO_MASK& masks) {
  PGMIO_DATA partial;
  for (const section_t id : PMSF_DATA_SECTIONS) {
    const PGMIO_SECTION* const section = design.get_section(id);
    if (section == nullptr) {
      continue;
    }
    // The record is the design's own, so the new section has the same id, shape and flags, and a
    // buffer of the same size as the source.
    const std::span<std::uint8_t> bytes = partial.list().add(section->get_record()).bytes();
    if (const PGMIO_SECTION* const mask = masks.get_section(id)) {
      // With unequal sizes, the transform would stop at the shorter range and leave the rest of
      // the section zero.
      POF_ASSERT(mask->get_num_bits() == section->get_num_bits(), "The %s mask has %d bits, but its section %d",
                 mask->get_name(), mask->get_num_bits(), section->get_num_bits());
      std::ranges::transform(section->bytes(), mask->bytes(), bytes.begin(), std::bit_and<std::uint8_t>());
    } else {
      std::ranges::copy(section->bytes(), bytes.begin());
    }
  }
  return partial;
}

// The create methods return a new object that the caller owns. The objects passed back in must be
// of those same classes, since pof_own turns each interface into its class here. The methods for
// the three kinds differ only in the kind and in the parts that they hand to write_contents or
// read_contents.
class PGMIO_IO final : public PGMIO_IPOF2_IO {
 public:
  PGMIO_IPOF2_DATA* create_data() const override { return new PGMIO_DATA(); }
  PGMIO_IPOF2_METADATA* create_metadata() const override { return new PGMIO_METADATA(); }
  PGMIO_IPOF2_MASK* create_mask() const override { return new PGMIO_MASK(); }

  POF_RESULT read_metadata(const FIO_PATH& path, PGMIO_IPOF2_METADATA& metadata) const override {
    // Reads the header alone, so the manifest and the payload are not checked. The kind is not
    // compared with anything, so any container with a sound header gives its part name.
    return read_file(path, "programming file", [&](POF_IINPUT_TRANSPORT& transport) {
      metadata.set_device(pof_read_header(transport).part_name);
    });
  }

  POF_RESULT write_sof(const FIO_PATH& path, const PGMIO_IPOF2_METADATA& metadata, const PGMIO_IPOF2_DATA& data,
                       const PGMIO_IPOF2_LEGACY* legacy) const override {
    // The `{}` is an empty mask, which adds no records, no payload bytes and an empty region.
    return write_contents(path, POF_FILE_KIND::POF2_SOF, metadata, pof_own<const PGMIO_DATA>(data), {}, legacy);
  }

  POF_RESULT read_sof(const FIO_PATH& path, PGMIO_IPOF2_METADATA& metadata, PGMIO_IPOF2_DATA& data,
                      PGMIO_IPOF2_LEGACY* legacy) const override {
    return read_contents(path, POF_FILE_KIND::POF2_SOF, metadata, &data, nullptr, legacy);
  }

  POF_RESULT write_msf(const FIO_PATH& path, const PGMIO_IPOF2_METADATA& metadata,
                       const PGMIO_IPOF2_MASK& mask) const override {
    return write_contents(path, POF_FILE_KIND::POF2_MSF, metadata, {}, pof_own<const PGMIO_MASK>(mask));
  }

  POF_RESULT read_msf(const FIO_PATH& path, PGMIO_IPOF2_METADATA& metadata, PGMIO_IPOF2_MASK& mask) const override {
    return read_contents(path, POF_FILE_KIND::POF2_MSF, metadata, nullptr, &mask);
  }

  POF_RESULT write_pmsf(const FIO_PATH& path, const PGMIO_IPOF2_METADATA& metadata, const PGMIO_IPOF2_DATA& data,
                        const PGMIO_IPOF2_MASK& mask) const override {
    const PGMIO_MASK& masks = pof_own<const PGMIO_MASK>(mask);
    // The masks that cut the data go into the file as well, so a reader can tell a zero bit of the
    // design from a bit outside the mask.
    return write_contents(path, POF_FILE_KIND::POF2_PMSF, metadata,
                          make_partial_data(pof_own<const PGMIO_DATA>(data), masks), masks);
  }

  POF_RESULT read_pmsf(const FIO_PATH& path, PGMIO_IPOF2_METADATA& metadata, PGMIO_IPOF2_DATA& data,
                       PGMIO_IPOF2_MASK& mask) const override {
    return read_contents(path, POF_FILE_KIND::POF2_PMSF, metadata, &data, &mask);
  }

  std::uint32_t get_checksum(const PGMIO_IPOF2_DATA& data) const override {
    return pof_own<const PGMIO_DATA>(data).list().get_crc();
  }
};

// One write makes a container whose manifest describes the masks, the other puts out a map's bytes
// as they are.
class PGMIO_SMH_WRITER final : public PGMIO_IPOF2_SMH_WRITER {
 public:
  PGMIO_IPOF2_METADATA* create_header() const override { return new PGMIO_METADATA(); }

  // Returns the id stored in the file, or NO_ID with the reason in `failure`. Success empties
  // `failure`, so no earlier text stays in it.
  std::uint32_t write(const FIO_PATH& path, const PGMIO_IPOF2_METADATA& header, const PGMIO_IPOF2_DATA& design,
                      std::span<const PGMIO_SMH_ENTRY> entries, std::string& failure) const override {
    PB::POF::POF2_MANIFEST manifest;
    // Entries may share a section id, since their records do not go through PGMIO_SECTION_LIST,
    // which takes each id once.
    for (const PGMIO_SMH_ENTRY& entry : entries) {
      *manifest.add_masks() = pgmio_describe_2d_section(entry.section, entry.data_width, entry.address_count, 0);
      // Masks and tags are parallel lists: the tag at an index belongs to the mask record at the
      // same index, so each turn of the loop must add one of both.
      manifest.add_tags(entry.tag);
    }
    // The id is part of the manifest, so it must be set before the front is written.
    manifest.set_sensitivity_id(make_id(pof_own<const PGMIO_DATA>(design), entries));

    const POF_RESULT result = write_file(path, [&](POF_IOUTPUT_TRANSPORT& transport) {
      pof_own<const PGMIO_METADATA>(header).write_front(transport, POF_FILE_KIND::POF2_SMH, manifest);
      for (const PGMIO_SMH_ENTRY& entry : entries) {
        // Same order as the records above, which give the size of each mask.
        transport.write(get_mask(entry));
      }
      pof_write_end(transport);
    });
    failure = result ? "" : result.reason();
    return result ? manifest.sensitivity_id() : NO_ID;
  }

  POF_RESULT write(const FIO_PATH& path, std::span<const std::uint8_t> map) const override {
    // No header, manifest or CRC goes around these bytes, so pof_read_header would not accept the
    // result as a container.
    return write_file(path, [&](POF_IOUTPUT_TRANSPORT& transport) { transport.write(map); });
  }

 private:
  static std::span<const std::uint8_t> get_mask(const PGMIO_SMH_ENTRY& entry) {
    POF_ASSERT(entry.mask != nullptr, "entry.mask != nullptr");
    // The size comes from the total bit count, with no padding after each address: 100 bits at 8
    // addresses are 800 bits, so 100 bytes, not 8 times 13. The width is widened first, so that
    // the product is taken in std::size_t.
    return {entry.mask, cvtl_bytes_for_bits(std::size_t{entry.data_width} * entry.address_count)};
  }

  // Chains one CRC through the design's sections and then each entry's tag and mask, so the id
  // changes with the design as well as with the map. The order of the entries counts.
  static std::uint32_t make_id(const PGMIO_DATA& design, std::span<const PGMIO_SMH_ENTRY> entries) {
    std::uint32_t crc = design.list().get_crc();
    for (const PGMIO_SMH_ENTRY& entry : entries) {
      std::array<std::uint8_t, sizeof entry.tag> tag;
      cvtl_store<std::uint32_t>(tag.data(), entry.tag);
      // The inner call runs first: the tag continues the CRC so far, and the mask continues the
      // tag's.
      crc = pof_crc32(get_mask(entry), pof_crc32(tag, crc));
    }
    // Caps the id at one less than NO_ID, the value that write returns on failure, so that the id
    // of a written map stays apart from it.
    return std::min(crc, NO_ID - 1);
  }
};

class PGMIO_FACTORY final : public PGMIO_IPOF2_FACTORY {
 public:
  PGMIO_IPOF2_IO* create_io() const override { return new PGMIO_IO(); }
  PGMIO_IPOF2_SMH_WRITER* create_smh_writer() const override { return new PGMIO_SMH_WRITER(); }
};

}  // namespace

const PGMIO_IPOF2_FACTORY* pgmio_pof2_get_factory() {
  // Built on the first call and shared by all callers, who must not delete it. It holds no state.
  static const PGMIO_FACTORY s_factory;
  return &s_factory;
}
