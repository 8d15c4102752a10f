#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// Counts what the assemblers of one run processed. It is not locked: workers leave reporting to the caller's thread.
class ASM2_ISTATISTICS {
 public:
  struct INFO {
    std::string name;
    std::int32_t blocks = 0;
    std::int32_t attributes = 0;
    std::int32_t bits = 0;
  };

  static ASM2_ISTATISTICS* get_instance();

  virtual ~ASM2_ISTATISTICS() = default;

  // Starts a run. `name` is the profiler step that times it, and must be a literal.
  virtual void begin(const char* name) = 0;
  // Dropped outside a run.
  virtual void report(const INFO& info) = 0;
  // With the setting asm2_print_statistics on, writes "asm2_statistics.log" in the working directory; a failure to do
  // so is an input error. Call it while the run's profiler step is still open.
  virtual void end() = 0;
};

class ASM2_STATISTICS final : public ASM2_ISTATISTICS {
 public:
  void begin(const char* name) override;
  void report(const INFO& info) override;
  void end() override;

  // The table of a finished run.
  friend std::ostream& operator<<(std::ostream& stream, const ASM2_STATISTICS& statistics);

 private:
  const char* m_name = nullptr;
  bool m_done = true;
  std::vector<INFO> m_infos;
};
