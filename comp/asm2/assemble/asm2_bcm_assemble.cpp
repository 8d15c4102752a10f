/*
 * Assembles a design's sectors into a device. assemble() lists the sectors to do, groups them into
 * tasks by the device sector they write to, and runs the tasks in parallel, or in list order when
 * a listener is given. Each thread has its own worker with its own buffers and counts; the job
 * with the settings is shared and constant. Errors are held back until the tasks have ended, then
 * the one of the earliest item is thrown; without an error the workers' counts are added up and
 * reported.
 */
#include "assemble/asm2_bcm_assemble.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for_each.h>

#include "asm2_ibit_listener.h"
#include "assemble/asm2_assemble_control.h"
#include "assemble/asm2_bcm_assemble_deprecated.h"
#include "assemble/asm2_bcm_assemble_worker.h"
#include "cfg_sys.h"
#include "put_sys.h"
#include "support/asm2_module.h"
#include "support/asm2_vdebug.h"

ASM2_MODULE("asm2_bcm_assemble");

namespace {

const CFG_COUNT MAX_THREADS{
    "asm_max_threads", 0,
    "The threads that assemble sectors; 0 for all processors. Read once in a process. The SOF does not depend on it."};
const CFG_TEXT FORCE_ASSEMBLE_BLOCK_TYPES{
    "asm2_force_assemble_block_types",
    "Block types, parted by blanks, to assemble although the device leaves them out. No device does at present."};

// Runs the body over the range, in order on the calling thread unless parallel running is allowed
// and more than one thread results. A nonzero setting replaces the processor count: with 8
// processors, a setting of 1 gives the serial loop and a setting of 3 claims three threads.
template <typename ITERATOR, typename BODY>
void check_bool_and_run_parallel_for_each(bool parallel_allowed, ITERATOR first, ITERATOR last, const BODY& body) {
  static const int s_configured_threads = MAX_THREADS.get();

  const int available = parallel_allowed ? PUT_PROCESSOR_MANAGER::get_max_threads(std::numeric_limits<int>::max()) : 0;
  const int threads = s_configured_threads != 0 ? s_configured_threads : available;
  // `available` is 0 when parallel running is not allowed, so a setting of 4 threads cannot
  // override that.
  if (available > 0 && threads > 1) {
    const PUT_SCOPED_PARALLEL_CLAIM claim(0, threads, 0);
    tbb::parallel_for_each(first, last, body);
  } else {
    std::for_each(first, last, body);
  }
}

// The work items that write to one sector of the device, by their places in the work list. A sector has no lock, so
// they run one after the other.
struct TASK {
  ASMM_ISECTOR* sector;
  std::vector<std::size_t> items;
};

// Without `merge`, each item is a task of its own, so that the tasks keep the order of the list.
std::vector<TASK> plan_tasks(const std::vector<ASM2_DBCM::SECTOR_ID_AND_UID>& items, ASMM_IDEVICE& device, bool merge) {
  std::vector<TASK> tasks;
  std::unordered_map<const ASMM_ISECTOR*, std::size_t> task_of_sector;
  for (std::size_t item = 0; item < items.size(); ++item) {
    // The look-up also answers for the uid of a block, which names no sector.
    const ASMMDB_TYPE_SECTOR_INSTANCE& id = device.get_type().get_sectors().get_sector_id(items[item].symbol);
    if (id.get_instance() != items[item].symbol) {
      continue;
    }
    // Sectors are told apart by the address of this object, so items that lead to the same one
    // share a task.
    ASMM_ISECTOR* sector = &device.get_sector(id.get_type(), id.get_x0(), id.get_x1(), id.get_fenra_type());
    // try_emplace gives the task already noted for the sector, or notes tasks.size(), which is the
    // place the push_back below will fill. For items on sectors A, B, A, merging gives A with
    // items 0 and 2 and B with item 1; without merging there are three tasks.
    const std::size_t task = merge ? task_of_sector.try_emplace(sector, tasks.size()).first->second : tasks.size();
    if (task == tasks.size()) {
      tasks.push_back({sector, {}});
    }
    tasks[task].items.push_back(item);
  }
  return tasks;
}

// Keeps the error of the first failing item in list order, in whatever order the items run.
class FIRST_ERROR {
 public:
  // An item is left out when an earlier one has failed.
  template <typename BODY>
  void run(std::size_t item, const BODY& body) {
    // m_item only ever falls, so an item skipped here is surely later than a failed one. After
    // item 7 fails, item 9 is skipped, but item 5 still runs because it could turn out to be the
    // first failure.
    if (item > m_item.load()) {
      return;
    }
    // The exception must not leave this method: TBB would cancel the tasks not yet started, and an
    // earlier item that fails too might never run.
    try {
      body();
    } catch (...) {
      const std::lock_guard lock(m_mutex);
      // Tested again under the lock, since another thread may have stored an earlier failure since
      // the first test.
      if (item < m_item.load()) {
        m_item = item;
        m_error = std::current_exception();
      }
    }
  }

  // Reads m_error without the lock, so it may be called only after all the items have ended.
  void rethrow() const {
    if (m_error) {
      std::rethrow_exception(m_error);
    }
  }

 private:
  std::mutex m_mutex;
  // The largest value stands for no failure, and lets every item run.
  std::atomic<std::size_t> m_item = std::numeric_limits<std::size_t>::max();
  std::exception_ptr m_error;
};

// The assembler outlives the listener, so it must forget it however the step ends.
class INSTALLED_LISTENER {
 public:
  INSTALLED_LISTENER(ASMM_IASSEMBLER& assembler, ASM2_IBIT_LISTENER* listener) : m_assembler(assembler) {
    if (listener != nullptr) {
      assembler.set_listener(listener);
    }
  }
  ~INSTALLED_LISTENER() { m_assembler.set_listener(nullptr); }
  INSTALLED_LISTENER(const INSTALLED_LISTENER&) = delete;
  INSTALLED_LISTENER& operator=(const INSTALLED_LISTENER&) = delete;

 private:
  ASMM_IASSEMBLER& m_assembler;
};

class ASM2_BCM_ASSEMBLE final : public ASM2_IBCM_ASSEMBLE {
 public:
  ASM2_BCM_ASSEMBLE(ASMM_IINSTANCE& instance, bool compare) : m_instance(instance), m_compare(compare) {}

  void assemble(ASM2_IASSEMBLE_CONTROL& control, const DBCM_CHIP& chip, const DBCM_DEVICE& dbcm_device,
                ASMM_IDEVICE& device, const ASM2_IPARTITIONS& partitions, ASM2_IBIT_LISTENER* listener) override;

 private:
  class ASM2_DBCM_CONTROL final : public ASM2_DBCM {
   public:
    ASM2_DBCM_CONTROL(const DBCM_CHIP& chip, const ASMMDB_ITYPE_FACTORY& factory, const ASM2_IASSEMBLE_CONTROL& control)
        : ASM2_DBCM(chip, factory), m_control(control) {}

    // Lets the control decide which block types are left out, including those that init_control()
    // has forced.
    bool do_assemble(ASMMDB_SYMBOL block_type) const override { return m_control.is_assemble(block_type); }

   private:
    const ASM2_IASSEMBLE_CONTROL& m_control;
  };

  ASMM_IINSTANCE& m_instance;
  bool m_compare;
  ASM2_BCM_COUNTS m_counts;
};

void ASM2_BCM_ASSEMBLE::assemble(ASM2_IASSEMBLE_CONTROL& control, const DBCM_CHIP& chip,
                                 const DBCM_DEVICE& /*dbcm_device*/, ASMM_IDEVICE& device,
                                 const ASM2_IPARTITIONS& /*partitions*/, ASM2_IBIT_LISTENER* listener) {
  // Declared first and so destroyed last: the listener stays installed until the workers are gone,
  // also when an error is thrown.
  const INSTALLED_LISTENER installed(m_instance.get_assembler(), listener);
  // Must precede the use of `dbcm`, whose do_assemble() answers from the control that is changed
  // here.
  init_control(control);

  // The listener sits on the one assembler that all workers share. Running the sectors one by one
  // keeps the bits of one sector between its own begin and end calls.
  const bool parallel_allowed = listener == nullptr;
  const ASM2_DBCM_CONTROL dbcm(chip, m_instance.get_type_factory(), control);
  const std::vector<ASM2_DBCM::SECTOR_ID_AND_UID> items = dbcm.find_sector_id_and_uids();
  const std::vector<TASK> tasks = plan_tasks(items, device, parallel_allowed);

  const ASM2_BCM_JOB job(m_instance, dbcm, device, listener, m_compare);
  // A worker is made when a thread first calls local(), and is kept for that thread's later tasks.
  // It refers to `job`, which must therefore be declared before it.
  tbb::enumerable_thread_specific<ASM2_BCM_WORKER> workers([&] { return ASM2_BCM_WORKER(job); });
  FIRST_ERROR first_error;
  check_bool_and_run_parallel_for_each(parallel_allowed, tasks.begin(), tasks.end(), [&](const TASK& task) {
    for (const std::size_t item : task.items) {
      const DBCM_SECTOR& source = chip.get_device().get_sector(items[item].index);
      first_error.run(item, [&] { workers.local().assemble_sector(source, *task.sector); });
    }
  });
  // Comes before the counts, so a step that failed reports none.
  first_error.rethrow();

  for (const ASM2_BCM_WORKER& worker : workers) {
    m_counts += worker.get_counts();
  }
  m_counts.report();
}

}  // namespace

void ASM2_IBCM_ASSEMBLE::init_control(ASM2_IASSEMBLE_CONTROL& control) {
  std::istringstream setting(FORCE_ASSEMBLE_BLOCK_TYPES.get());
  // Splits at white space, so "a  b" gives two names and a setting of blanks gives an empty list.
  const std::vector<std::string> block_types(std::istream_iterator<std::string>(setting), {});
  control.force_assemble(block_types);
  for (const std::string& block_type : block_types) {
    IASM2::s_vdebug_min << "Forcing block: " << block_type << '\n';
  }
  IASM2::s_vdebug_min << "Suppressing blocks: " << control << '\n';
}

// The converter is used by DEPRECATED alone. The two A2B types are the same class and differ in
// the compare flag.
std::unique_ptr<ASM2_IBCM_ASSEMBLE> vantor_create_ibcm_assemble(ASMM_IINSTANCE& instance, ASM2_ICONVERT_DBCM& convert,
                                                                ASM2_IBCM_ASSEMBLE::TYPE type) {
  switch (type) {
    case ASM2_IBCM_ASSEMBLE::DEPRECATED:
      return std::make_unique<ASM2_BCM_ASSEMBLE_DEPRECATED>(instance, convert);
    case ASM2_IBCM_ASSEMBLE::A2B:
      return std::make_unique<ASM2_BCM_ASSEMBLE>(instance, false);
    case ASM2_IBCM_ASSEMBLE::A2B_COMPARE:
      return std::make_unique<ASM2_BCM_ASSEMBLE>(instance, true);
  }
  // Reached only with a value outside the enumeration. The switch has no default, so that a
  // compiler can warn about a new type that is not handled.
  ASM2_FAIL("Should not reach here");
}
