#include "asmm_factory_placement.h"

#include <algorithm>
#include <array>

#include "asmm_value_factory_device.h"
#include "asmm_value_factory_values.h"
#include "lumet_module.h"
#include "lumet_util.h"

LUMET_MODULE("asmm_factory");

namespace {

// What is offered to the sector, by the abit's inversion flag and the named bit's value. Weak values are not inverted.
constexpr std::array<std::array<IASMMDB::BIT_VALUE, 5>, 2> OFFERED_VALUES{{
    {IASMMDB::BIT_UNSET, IASMMDB::BIT_WEAK_0, IASMMDB::BIT_WEAK_1, IASMMDB::BIT_STRONG_0, IASMMDB::BIT_STRONG_1},
    {IASMMDB::BIT_UNSET, IASMMDB::BIT_WEAK_0, IASMMDB::BIT_WEAK_1, IASMMDB::BIT_STRONG_1, IASMMDB::BIT_STRONG_0},
}};

// The same, as the section's codes.
constexpr std::array<std::array<std::uint8_t, 5>, 2> OFFERED_CODES = [] {
  std::array<std::array<std::uint8_t, 5>, 2> codes{};
  for (std::size_t inverted = 0; inverted < codes.size(); ++inverted) {
    for (std::size_t value = 0; value < codes[inverted].size(); ++value) {
      codes[inverted][value] = ASMM_SECTION_WRITER::CODES[OFFERED_VALUES[inverted][value]];
    }
  }
  return codes;
}();

}  // namespace

ASMM_PLACEMENT_PLAN::ASMM_PLACEMENT_PLAN(const ASMMDB_ITYPE_BLOCK& block) {
  const ASMMDB_ITYPE_BITS& bits = block.get_bits();
  const ASMMDB_ITYPE_ABIT* previous = nullptr;
  for (int index = 0; index < bits.size(); ++index) {
    const ASMMDB_ITYPE_BIT& bit = bits.get(index);
    LUMET_ASSERT(bit.get_abit_index() != -1, "Bad bit name = %s at block %s", bit.get_name().str(),
                 block.get_name().str());
    const ASMMDB_ITYPE_ABIT& abit = block.get_abits().get(bit.get_abit_index());
    if (abit.is_excluded()) {
      continue;
    }
    if (m_runs.empty() || m_runs.back().m_nspace != abit.get_nspace() ||
        m_runs.back().m_is_inverted != abit.is_inverted()) {
      m_runs.push_back({abit.get_nspace(), abit.is_inverted(), {}, {}});
      previous = nullptr;
    }
    RUN& run = m_runs.back();
    run.m_entries.push_back({static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(abit.get_index())});
    if (previous != nullptr && lies_after(block.get_abits().get_bounds(), *previous, abit) &&
        run.m_stretches.back() < ASMM_SECTION_WRITER::MAX_STRETCH) {
      ++run.m_stretches.back();
    } else {
      run.m_stretches.push_back(1);
    }
    previous = &abit;
  }
}

bool ASMM_PLACEMENT_PLAN::lies_after(const ASMMDB_ITYPE_BOUNDS& footprint, const ASMMDB_ITYPE_ABIT& previous,
                                     const ASMMDB_ITYPE_ABIT& abit) {
  const ASMMDB_TYPE_BPOS& before = previous.get_position();
  const ASMMDB_TYPE_BPOS& position = abit.get_position();
  // In a 2-D section, the next address of the same data bit: the next data bit lies elsewhere in a wider section.
  if (position.get_size() == 2) {
    return position.get_a0() == before.get_a0() && position.get_a1() == before.get_a1() + 1;
  }
  return footprint.get_offset(abit.get_nspace(), position) == footprint.get_offset(abit.get_nspace(), before) + 1;
}

ASMM_PLACEMENT_PLANS::ASMM_PLACEMENT_PLANS(const ASMMDB_ITYPE_BLOCKS& blocks)
    : m_blocks(blocks), m_published(static_cast<std::size_t>(blocks.size())) {}

const ASMM_PLACEMENT_PLAN& ASMM_PLACEMENT_PLANS::get(int block_index) {
  std::atomic<const ASMM_PLACEMENT_PLAN*>& published = m_published[static_cast<std::size_t>(block_index)];
  if (published.load() == nullptr) {
    const THR_SCOPED_LOCK lock(m_mutex);
    if (published.load() == nullptr) {
      published = m_owned.emplace_back(std::make_unique<ASMM_PLACEMENT_PLAN>(m_blocks.get(block_index))).get();
    }
  }
  return *published;
}

ASMM_PLACEMENT::ASMM_PLACEMENT(ASMMDB_SYMBOL uid, int block_index, const ASMM_IBITS& bits, ASMM_ISECTOR& sector,
                               ASMM_CONFLICTS& conflicts, ASMM_IBIT_LISTENER* listener)
    : m_uid(uid),
      m_block_index(block_index),
      m_bits(bits),
      m_sector(sector),
      m_conflicts(conflicts),
      m_listener(listener),
      m_own_bits(lumet_exact_cast<const ASMM_BITS>(bits)),
      m_own_sector(lumet_exact_cast<ASMM_SECTOR>(sector)) {}

void ASMM_PLACEMENT::place(const ASMMDB_ITYPE_PBLOCKS& pblocks, const ASMM_PLACEMENT_PLAN& plan) {
  for (const int index : pblocks.get_indexes(m_uid)) {
    const ASMMDB_ITYPE_PBLOCK& pblock = get_pblock(pblocks, index);
    if (pblock.is_skipped()) {
      continue;
    }
    // A design may give a uid the wrong block type, whose bits would land on its neighbours.
    if (&pblock.get_block().get_bits() != &m_bits.get_type()) {
      msg_fail("Bad UID = %s: its block type is %s, not %s", m_uid.str(), pblock.get_type().str(),
               m_bits.get_type().get_type().str());
    }
    for (const RUN& run : plan.get_runs()) {
      if (pblock.covers(run.m_nspace)) {
        place_run({pblock, index}, run);
      }
    }
  }
}

const ASMMDB_ITYPE_PBLOCK& ASMM_PLACEMENT::get_pblock(const ASMMDB_ITYPE_PBLOCKS& pblocks, int index) const {
  if (index == -1) {
    msg_fail("Bad UID = %s", m_uid.str());
  }
  LUMET_ASSERT(index < pblocks.size(), "UID = %s has number of pblocks=%d but pblock index=%d is out of boundary",
               m_uid.str(), pblocks.size(), index);
  return pblocks.get(index);
}

void ASMM_PLACEMENT::place_run(TARGET target, const RUN& run) {
  if (place_run_directly(target, run)) {
    return;
  }
  for (const ABIT_TYPE_INDEX entry : run.m_entries) {
    place_bit(target, run, entry);
  }
}

bool ASMM_PLACEMENT::place_run_directly(TARGET target, const RUN& run) {
  ASMM_DEFINED_BITBLOCK* block = m_own_sector != nullptr ? m_own_sector->find_plain_block(run.m_nspace) : nullptr;
  if (m_own_bits == nullptr || block == nullptr) {
    return false;
  }
  if (m_listener == nullptr) {
    offer_run<false>(
        *block, target, run, [](ABIT_TYPE_INDEX, std::uint32_t) {},
        [](const ABIT_TYPE_INDEX*, std::uint32_t, std::uint32_t, std::uint64_t) {});
  } else {
    const ASMMDB_SYMBOL sector_uid = m_sector.get_instance();
    const ASMMDB_ITYPE_ABITS& abits = target.m_pblock.get_block().get_abits();
    const std::array<IASMMDB::BIT_VALUE, 5>& offered = OFFERED_VALUES[run.m_is_inverted ? 1 : 0];
    // The plan's bit indexes lie within the bits of its block type, which these are.
    const std::uint8_t* const values = m_own_bits->get_values().data();
    const std::uint8_t* const used = m_own_bits->get_used().data();
    const auto taken = [&](ABIT_TYPE_INDEX entry, std::uint32_t offset) {
      m_listener->bit_listen(sector_uid, abits.get(static_cast<int>(entry.m_abit)).get_name(),
                             offered[values[entry.m_bit]], {run.m_nspace, offset}, -1, used[entry.m_bit] != 0);
    };
    const auto taken_stretch = [&](const ABIT_TYPE_INDEX* entries, std::uint32_t first, std::uint32_t length,
                                   std::uint64_t defines) {
      std::uint64_t used_bits = 0;
      for (std::uint32_t k = 0; k < length; ++k) {
        used_bits |= std::uint64_t{used[entries[k].m_bit] != 0 ? 1U : 0U} << k;
      }
      m_listener->stretch_listen(sector_uid, run.m_nspace, first, length, defines, used_bits);
    };
    offer_run<true>(*block, target, run, taken, taken_stretch);
  }
  return true;
}

// `taken(entry, offset)` hears each bit that the section took; a refused one goes through `place_bit`, which tells
// the listener itself, so that it hears every bit once and in the plan's order. A listener hears of each bit once the
// section holds it and before the next one is offered, so that it may look there (but not write). One that takes
// stretches hears a stretch that is written at once through `taken_stretch(entries, first, length, defines)`.
template <bool IS_HEARD, class TAKEN, class TAKEN_STRETCH>
void ASMM_PLACEMENT::offer_run(ASMM_DEFINED_BITBLOCK& block, TARGET target, const RUN& run, TAKEN taken,
                               TAKEN_STRETCH taken_stretch) {
  // No offset needs a check: the database has seen to it that a placed block lies inside its section.
  const ASMM_SECTION_WRITER writer = block.get_writer();
  ASMM_SECTION_CURSOR section(writer);
  const std::array<std::uint8_t, 5>& codes = OFFERED_CODES[run.m_is_inverted ? 1 : 0];
  const std::uint8_t* const values = m_own_bits->get_values().data();
  const std::uint32_t* const offsets = target.m_pblock.get_abit_offsets().data();
  const std::uint32_t base = target.m_pblock.get_base(run.m_nspace);

  // A stretch whose bits are all undefined yet is written at once, unless a listener must hear its bits one by one.
  const auto place_stretch = [&](const ABIT_TYPE_INDEX* entries, std::uint32_t length) {
    std::uint64_t ones = 0;
    std::uint64_t defines = 0;
    for (std::uint32_t k = 0; k < length; ++k) {
      const unsigned code = codes[values[entries[k].m_bit]];
      ones |= std::uint64_t{code & ASMM_SECTION_WRITER::WRITES_ONE} << k;
      defines |= std::uint64_t{(code & ASMM_SECTION_WRITER::DEFINES) >> 1} << k;
    }
    section.store();
    const std::uint32_t first = base + offsets[entries[0].m_abit];
    const bool is_written = writer.offer_stretch(first, length, ones, defines);
    section.load();
    if (is_written) {
      taken_stretch(entries, first, length, defines);
    }
    return is_written;
  };
  const auto place_one = [&](ABIT_TYPE_INDEX entry) {
    const std::uint32_t offset = base + offsets[entry.m_abit];
    if (section.offer_code(offset, codes[values[entry.m_bit]])) [[likely]] {
      if constexpr (IS_HEARD) {
        section.store();
      }
      taken(entry, offset);
    } else {
      section.store();
      place_bit(target, run, entry);  // is refused again, and reports it
      section.load();
    }
  };

  bool is_heard_by_bit = false;
  if constexpr (IS_HEARD) {
    is_heard_by_bit = !m_listener->hears_stretches();
  }
  const ABIT_TYPE_INDEX* entries = run.m_entries.data();
  for (const std::uint32_t length : run.m_stretches) {
    if (length == 1 || is_heard_by_bit || !place_stretch(entries, length)) {
      std::for_each(entries, entries + length, place_one);
    }
    entries += length;
  }
  section.store();
}

void ASMM_PLACEMENT::place_bit(TARGET target, const RUN& run, ABIT_TYPE_INDEX entry) {
  const int bit = static_cast<int>(entry.m_bit);
  const ASMMDB_ITYPE_ABIT& abit = target.m_pblock.get_block().get_abits().get(static_cast<int>(entry.m_abit));
  const ASMMDB_TYPE_DPOS position = target.m_pblock.get_position(abit);
  const IASMMDB::BIT_VALUE named_value = m_bits.get_value(bit);
  asmm_check_value(named_value);
  const IASMMDB::BIT_VALUE value = OFFERED_VALUES[run.m_is_inverted ? 1 : 0][static_cast<std::size_t>(named_value)];
  const bool conflicted = m_sector.set_value(position, value);
  if (m_listener != nullptr) {
    m_listener->bit_listen(m_sector.get_instance(), abit.get_name(), value, position, -1, m_bits.is_used(bit));
  }
  if (conflicted) {
    collect_conflicts(target.m_index, abit);
  }
}

void ASMM_PLACEMENT::collect_conflicts(int pblock_index, const ASMMDB_ITYPE_ABIT& abit) {
  for (ASMM_CONFLICT conflict : m_sector.get_conflicts()) {
    conflict.m_sector_uid = m_sector.get_instance();
    conflict.m_block_uid = m_uid;
    conflict.m_pblock_index = pblock_index;
    conflict.m_block_index = m_block_index;
    conflict.m_abit_index = abit.get_index();
    conflict.m_nspace = static_cast<std::int32_t>(abit.get_nspace());
    conflict.m_a0 = abit.get_position().get_a0();
    conflict.m_a1 = abit.get_position().get_a1();
    m_conflicts.push_back(conflict);
  }
  m_sector.clear_conflicts();
}
