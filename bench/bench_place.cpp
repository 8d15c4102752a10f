// lumet: from attribute settings to the bits of a sector.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "asmm_iinstance.h"
#include "bench_figures.h"
#include "cvtl_bits.h"
#include "msg_check.h"
#include "sample_devices.h"
#include "sample_writer.h"

namespace {

constexpr auto CRAM = IASMMDB::NSPACE_TYPE::CRAM;

// Draws a value for every attribute by its index. An enumeration takes one of its listed values,
// of which there must be at least one: with 4 values, a draw of 10 takes the one at index 2. Any
// other kind gets a vector of its width, with each bit drawn by itself.
void randomize(ASMM_IATTRIBUTES& attributes, std::mt19937& random) {
  for (int index = 0; index < attributes.get_type().size(); ++index) {
    const ASMMDB_ITYPE_AVALUE& type = attributes.get_type().get(index).get_value_type();
    if (type.get_kind() == ASMMDB_ITYPE_AVALUE::ENUMERATION) {
      attributes.set_enum(index, type.get_values()[random() % type.get_values().size()]);
      continue;
    }
    CVTL_BOOL_VECTOR bits(type.get_width());
    for (std::size_t position = 0; position < bits.size(); ++position) {
      bits.set(position, random() % 2 != 0);
    }
    attributes.set_bits(index, bits);
  }
}

// One sector of the large sample, with settings of its own for each of its "fabric" blocks.
class FABRIC_SECTOR {
 public:
  FABRIC_SECTOR() {
    const ASMMDB_ITYPE_SECTION& cram = m_sector.get_type().get_bounds().get_section(CRAM);
    m_values.resize(cvtl_bytes_for_bits(cram.get_width()));
    m_defined.resize(m_values.size());
    // The sector works on these two buffers in place, which is why assemble() can clear m_defined
    // directly. Neither may be resized after this call.
    m_sector.set_data(CRAM, cram.get_data_width(), cram.get_address_width(), m_values.data(), m_defined.data());

    std::mt19937 random(1);
    const ASMMDB_ITYPE_PBLOCKS& pblocks = m_sector.get_type().get_pblocks();
    for (const int index : pblocks.get_indexes_of_type(m_fabric)) {
      BLOCK& block = m_blocks.emplace_back();
      block.m_uid = pblocks.get(index).get_uid();
      block.m_attributes.reset(m_instance->get_value_factory().create_empty_attributes(m_fabric));
      randomize(*block.m_attributes, random);
    }
  }

  // Counts every bit of the "fabric" type for each block, whether its settings define it or not.
  std::size_t get_num_bits() const { return m_blocks.size() * static_cast<std::size_t>(m_bits->get_type().size()); }

  void assemble() {
    // Without this, each call after the first would find the bits of the call before still marked
    // as defined.
    std::ranges::fill(m_defined, 0);
    ASMM_IASSEMBLER& assembler = m_instance->get_assembler();
    ASMM_CONFLICTS conflicts;
    for (const BLOCK& block : m_blocks) {
      // All blocks share m_bits, so what the previous block left there has to go first.
      m_bits->init(IASMMDB::BIT_UNSET);
      assembler.attributes_to_bits(*block.m_attributes, *m_bits, &conflicts, true);
      assembler.add_bits_to_sector(block.m_uid, *m_bits, &conflicts, *m_device, m_sector);
    }
    // Both steps add to one list for all blocks, so one check after the loop covers them.
    msg_require(conflicts.empty(), "The fabric blocks conflict");
  }

 private:
  struct BLOCK {
    ASMMDB_SYMBOL m_uid;
    std::unique_ptr<ASMM_IATTRIBUTES> m_attributes;
  };

  // The order of these members matters: the initializers use members above them, and destruction
  // runs in reverse, so the factory outlives the instance and the device.
  std::unique_ptr<ASMMDB_ITYPE_FACTORY> m_factory = sample_create_type_factory(sample_large_orvik(1, 1));
  ASMMDB_SYMBOL m_fabric = m_factory->get_symbols().find("fabric");
  std::unique_ptr<ASMM_IINSTANCE> m_instance{lumet_create_iinstance(*m_factory)};
  std::unique_ptr<ASMM_IBITS> m_bits{m_instance->get_value_factory().create_empty_bits(m_fabric)};
  std::unique_ptr<ASMM_IDEVICE> m_device{
      m_instance->get_value_factory().create_device(m_factory->get_devices().get(0).get_name())};
  ASMM_ISECTOR& m_sector = m_device->get_sector(0, 0, ASMMDB_SYMBOL());
  std::vector<std::uint8_t> m_values;
  std::vector<std::uint8_t> m_defined;
  std::vector<BLOCK> m_blocks;
};

BENCH_TIME s_place("place", [](benchmark::State& state) {
  // Made on the first run and kept, so the setup stays out of the timed loop.
  static FABRIC_SECTOR s_sector;
  for (auto _ : state) {
    s_sector.assemble();
  }
  bench_count_items(state, s_sector.get_num_bits());
});

BENCH_TIME s_scatter = bench_scatter_beside("place");
BENCH_TURNS s_turns{&s_place, &s_scatter};

// The indexes follow the order in s_turns: the time to place over the time to scatter.
const BENCH_FIGURE PLACE_VS_SCATTER("place_vs_scatter", 5, [] { return s_turns.median_ratio(0, 1); });

}  // namespace
