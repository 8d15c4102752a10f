// Converts a SOF into the compressed, hashed bitstream of its part.

#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include "convert.h"
#include "convert_sof.h"
#include "fio_output_file.h"
#include "gen_names.h"
#include "host_files.h"
#include "host_options.h"
#include "msg_check.h"

namespace {

// Reads a SOF, has it converted into an output that is held back, prints a report on it, and only
// then lets the output take its name. The lambda in main picks one of two roads of the same shape:
// the full bitstream, or with --region the partial one. On both, an FIO_OUTPUT_SET carries the
// finished output from the conversion to land(), and a CONVERT_SUMMARY carries what the report and
// the warnings tell. The tables turn the words of the options into settings.
const std::map<std::string, FBGEN_OUTPUT_FORMAT> FORMATS{{"rbf", FBGEN_OUTPUT_RBF}, {"dat", FBGEN_OUTPUT_DAT}};
const std::map<std::string, STREAM_PREDICTION> PREDICTIONS{
    {"off", STREAM_PREDICTION::NONE}, {"rows", STREAM_PREDICTION::ROWS}, {"targeted", STREAM_PREDICTION::TARGETED}};
const std::map<std::string, FBGEN_SHA_MODE> DIGESTS{{"sha256", FBGEN_SHA_256}, {"sha384", FBGEN_SHA_384}};

std::string hex_of(const std::vector<std::uint8_t>& bytes) {
  std::ostringstream text;
  for (const std::uint8_t byte : bytes) {
    // The width lasts for one insertion, so it is set again for each byte; without the cast a byte
    // would print as a character. The bytes 0x0a and 0xff give "0aff".
    text << std::hex << std::setw(2) << std::setfill('0') << int{byte};
  }
  return text.str();
}

// "1 frame", "4 frames".
std::string counted(std::uint64_t count, std::string_view noun) {
  // Zero takes the plural, "0 frames"; a noun whose plural is not made with an s would come out
  // wrong.
  return std::to_string(count) + ' ' + std::string(noun) + (count == 1 ? "" : "s");
}

void print_root_digest(const CONVERT_SUMMARY& summary) {
  // A flat bitstream has no hash blocks.
  if (!summary.m_root_digest.empty()) {
    std::cout << "root digest: " << hex_of(summary.m_root_digest) << '\n';
  }
}

// The bitstream lands once its report is out, as the assembler's files do.
void land(FIO_OUTPUT_SET& files, const std::string& output_path) {
  host_hold_outputs_without_report(files, {output_path});
  if (!files.land()) {
    msg_fail("%s was not written: %s", gen_shown_text(output_path), files.rename_failure());
  }
}

void convert(const std::string& sof_path, const std::string& output_path, const CONVERT_SETTINGS& settings) {
  // Read before the output is begun, so that an input error in the SOF ends the run with no output
  // started.
  const CONVERT_SOF sof = convert_read_sof(sof_path);
  FIO_OUTPUT_SET files;
  HOST_OUTPUT output(output_path);
  // The converter gets the writer's path, not output_path: the bitstream takes the user's name
  // only in land().
  const CONVERT_SUMMARY summary = convert_to_bitstream(sof, settings, output.writer_path());
  // The report needs the byte count that this returns, so the output is finished before anything
  // is printed.
  const std::uint64_t bytes = output.finish(&files);
  host_hold_outputs_of_failed_run(files, {output_path});
  for (const CONVERT_LEFT_OUT& left_out : summary.m_left_out) {
    std::cerr << "Warning: The SOF " << gen_shown_text(sof_path) << " has configuration in the " << left_out.m_section
              << " section of its sector " << left_out.m_sector
              << ", which no block of the parameter files takes; the bitstream leaves it out\n";
  }
  // A sector that sends both CRAM and ERAM counts as one sector, while the bytes of both its
  // sections are added.
  std::cout << gen_shown_text(sof_path) << ": " << summary.m_image_bytes << " bytes of CRAM and ERAM in "
            << counted(summary.m_sectors, "sector") << '\n'
            << gen_shown_text(output_path) << ": " << bytes << " bytes\n";
  print_root_digest(summary);
  land(files, output_path);
}

// The bitstream is made of the SOF's bits whatever the PMSF holds, so a difference is told and the conversion goes on.
void warn_of_differences(const std::string& sof_path, const std::string& region_path, const CONVERT_SUMMARY& summary) {
  // An entry covers one memory of one sector, so a sector that differs in both CRAM and ERAM is
  // warned of twice.
  for (const CONVERT_REGION_DIFFERENCE& difference : summary.m_region_differences) {
    std::cerr << "Warning: The SOF " << gen_shown_text(sof_path) << " differs from the region " << summary.m_region
              << " of " << gen_shown_text(region_path) << " in " << counted(difference.m_bits, "bit") << " of "
              << difference.m_memory << " in CORE sector (" << difference.m_x << ", " << difference.m_y
              << "): the SOF was edited since, or is of another revision, and the bitstream holds its bits\n";
  }
}

void convert_region(const std::string& sof_path, const std::string& region_path, const std::string& output_path,
                    const CONVERT_SETTINGS& settings) {
  const CONVERT_SOF sof = convert_read_sof(sof_path);
  FIO_OUTPUT_SET files;
  HOST_OUTPUT output(output_path);
  const CONVERT_SUMMARY summary = convert_to_partial_bitstream(sof, region_path, settings, output.writer_path());
  const std::uint64_t bytes = output.finish(&files);
  host_hold_outputs_of_failed_run(files, {output_path});
  warn_of_differences(sof_path, region_path, summary);
  // Frames are told here instead of m_image_bytes, which adds up whole sections even where the
  // region sends only some of their frames. The ranges include both ends: frames 4 to 7 count as
  // 4.
  std::cout << gen_shown_text(region_path) << ": region " << summary.m_region << ", "
            << counted(summary.m_region_frames, "frame") << " of CRAM and ERAM in "
            << counted(summary.m_sectors, "sector") << '\n'
            << gen_shown_text(output_path) << ": " << bytes << " bytes\n";
  print_root_digest(summary);
  land(files, output_path);
}

// Named as their readers name them.
std::vector<HOST_INPUT> inputs_of(const std::string& sof_path, const std::string& region_path) {
  std::vector<HOST_INPUT> inputs{{sof_path, "SOF"}};
  // Empty means that --region was not given, since the option's check refuses an empty argument.
  if (!region_path.empty()) {
    inputs.push_back({region_path, "PMSF"});
  }
  return inputs;
}
}  // namespace

// The option table throws only if it contradicts itself; host_main catches all that a run can throw.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
  CLI::App app("Converts a SOF into the compressed bitstream of its part, with hash blocks.", "corvane_convert");
  std::string sof_path;
  std::string output_path;
  std::string region_path;
  CONVERT_SETTINGS settings;
  bool no_codebook = false;
  // The blank option text replaces the type name that CLI11 would print in the help; an empty one
  // would not replace it.
  app.add_option("SOF", sof_path, "The SOF to convert")->required()->check(host_not_empty("a SOF"))->option_text(" ");
  app.add_option("-o,--output", output_path, "The bitstream to write; - for standard output")
      ->required()
      ->transform(host_output_path("the bitstream"))
      ->option_text("OUT");
  // The app owns the option; the pointer is kept so that the lambda can ask, after parsing,
  // whether it was given.
  const CLI::Option* region =
      app.add_option(
             "--region", region_path,
             "Write the partial bitstream of the region of this PMSF: the rows of frames that hold its bits (in the "
             "four-CNOC layout, those frames alone)")
          // An empty path would name no file, and is no leave to write the full bitstream.
          ->check(host_not_empty("a PMSF"))
          ->option_text("PMSF");
  app.add_option("--format", settings.m_format, "rbf: raw bytes (the default); dat: hexadecimal text, two bytes a line")
      ->transform(host_choice(FORMATS))
      ->option_text("rbf|dat");
  // The help text is built before parsing, so the default it names is the one that STREAM_SETTINGS
  // starts with.
  app.add_option("--prediction", settings.m_stream.m_prediction,
                 "2D prediction of CRAM and ERAM rows; targeted pads the libraries. By default " +
                     host_choice_name(PREDICTIONS, settings.m_stream.m_prediction))
      ->transform(host_choice(PREDICTIONS))
      ->option_text(host_choice_names(PREDICTIONS));
  app.add_flag("--no-codebook", no_codebook, "Deflate the literals as they are, without the device's codebook");
  app.add_option("--digest", settings.m_stream.m_digest,
                 "The digest of the hash blocks; by default " + host_choice_name(DIGESTS, settings.m_stream.m_digest))
      ->transform(host_choice(DIGESTS))
      ->option_text(host_choice_names(DIGESTS));
  // Captures by reference because it is made before the command line is parsed, and must see the
  // values that parsing stores.
  const auto work = [&] {
    // The flag is the setting's negation, so it can be carried over only after parsing; without
    // the flag the codebook is on.
    settings.m_stream.m_codebook = !no_codebook;
    host_check_files(app, inputs_of(sof_path, region_path), {output_path});
    if (region->count() == 0) {
      convert(sof_path, output_path, settings);
    } else {
      convert_region(sof_path, region_path, output_path, settings);
    }
  };
  return host_main(app, argc, argv, work, convert_load_generator);
}
