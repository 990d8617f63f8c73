/*
 * Defines the image subcommand, which copies a source named on the command line into an image file
 * whose form follows OUT's name. runImage opens the source, refuses an existing OUT without
 * --force or an OUT on the source's device, and then wires progress, interrupt waiting and a
 * controller together. It then hands a request to createImage. The result status picks the message
 * and the exit code, and a summary is printed for complete, partial and removed images.
 */
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "app/ImageCreation.h"
#include "app/ImageTargetCheck.h"
#include "base/HeadlessPrompter.h"
#include "base/SizeText.h"
#include "cli/AnalysisRun.h"
#include "cli/Commands.h"
#include "cli/SourceArgument.h"
#include "cli/TerminalProgress.h"
#include "io/ImageInfo.h"
#include "platform/Folders.h"
#include "platform/Interrupts.h"
#include "services/ShowResultCode.h"

namespace bravik::cli {

namespace {

struct ImageArgs {
  std::string source;
  std::string out;
  bool force = false;
};

const char* formName(ImageFormat format) {
  switch (format) {
    case ImageFormat::Compressed: return "compressed";
    case ImageFormat::Split: return "split";
    // Raw, and any value the switch does not list, both print as plain.
    case ImageFormat::Raw: break;
  }
  return "plain";
}

// What the image holds, on standard output.
void printSummary(const ImageArgs& args, const ImageResult& result) {
  std::printf("%s: %s image of %s, %llu of %llu bytes (%s)\n", args.out.c_str(),
              formName(imageFormatOf(args.out)), args.source.c_str(),
              static_cast<unsigned long long>(result.imagedBytes),
              static_cast<unsigned long long>(result.sizeBytes),
              sizeText2(static_cast<double>(result.sizeBytes)).c_str());
  // Prints the count always, and the list file path only when sectors were bad.
  std::printf("unreadable sectors written as zeros: %llu", static_cast<unsigned long long>(result.badSectors));
  if (result.badSectors != 0) std::printf(" (listed in %s)", result.badSectorListPath.c_str());
  std::printf("\n");
}

int runImage(const ImageArgs& args, std::uint32_t scanFlags) {
  int status = kExitOk;
  // When no descriptor comes back, the exit code returned is the one openSource left in status.
  Ref<SourceInfo> descriptor = openSource(args.source, SourceUse::Read, scanFlags, status);
  if (!descriptor) return status;
  if (!args.force && platform::pathExists(args.out)) {
    std::fprintf(stderr, "bravik-cli: %s exists; --force overwrites it\n", args.out.c_str());
    return kExitFailure;
  }
  if (imageOntoSource(args.out, *descriptor)) {
    std::fprintf(stderr, "bravik-cli: %s is %s itself or lies on its device; write the image elsewhere\n",
                 args.out.c_str(), args.source.c_str());
    return kExitFailure;
  }

  // Messages are printed; the questions (write without the space, retry on a full disk) are
  // answered No, as nobody is there to free space.
  HeadlessPrompter prompter(stderr, false);
  setPrompter(&prompter);
  TerminalProgress progress;
  InterruptWaiter waiter;
  ScanSharedObjects shared;
  shared.progress = &progress;
  shared.status = &progress;
  shared.waiter = &waiter;
  ScanController controller(shared);
  // The controller is built from shared, which already points at the waiter, and only then can the
  // waiter point back at the controller, so this order is needed.
  waiter.controller = &controller;
  platform::installInterruptHandler();

  ImageRequest request;
  request.source = descriptor;
  request.path = args.out;
  request.anySource = true;
  request.keepPartial = true;
  const ImageResult result = createImage(controller, request);
  using Status = ImageResult::Status;
  switch (result.status) {
    // These two end with failure and no message printed here.
    case Status::Refused:
    case Status::NotStarted:
      return kExitFailure;
    case Status::Unreadable:
      std::fprintf(stderr, "bravik-cli: cannot open %s: %s\n", args.source.c_str(),
                   resultCodeText(result.error).c_str());
      return kExitFailure;
    case Status::Declined:
      std::fprintf(stderr, "bravik-cli: %s was not written\n", args.out.c_str());
      return kExitFailure;
    case Status::Failed:
      std::fprintf(stderr, "bravik-cli: %s cannot be created: %s\n", args.out.c_str(),
                   resultCodeText(result.error).c_str());
      return kExitFailure;
    case Status::Complete:
    case Status::Partial:
    case Status::Removed:
      break;
  }
  printSummary(args, result);
  // A complete image still fails the command when the result carries an error code.
  if (result.status == Status::Complete) return result.error == 0 ? kExitOk : kExitFailure;
  if (result.status == Status::Removed) {
    std::fprintf(stderr, "bravik-cli: nothing was written; %s was removed\n", args.out.c_str());
  } else {
    std::fprintf(stderr, "bravik-cli: %s%s; the partial image %s was kept\n",
                 result.stopped ? "interrupted" : "the image was not completed: ",
                 result.stopped ? "" : resultCodeText(result.error).c_str(), args.out.c_str());
  }
  // A stopped run exits as interrupted, whatever was kept; any other incomplete result exits as
  // failure.
  return result.stopped ? kExitInterrupted : kExitFailure;
}

DefinedCommand defineImageCommand(CLI::App& program) {
  // Shared so that the option bindings into *args and the callback's copy of the pointer keep one
  // object alive after this function returns.
  auto args = std::make_shared<ImageArgs>();
  CLI::App* image = program.add_subcommand(
      "image", "Write SOURCE to a disk image: compressed when OUT contains \".cdsk\", split into 2 GiB "
               "parts when it contains \".sdsk\", else plain");
  image->add_option("SOURCE", args->source, "X: (volume), disk:N, disk:N:P or PATH@P (partition), or a path")
      ->required();
  image->add_option("OUT", args->out, "The image file (a split image's list file)")->required();
  image->add_flag("--force", args->force, "Overwrite OUT when it exists");
  return {image, [args](const CommonOptions& common) { return runImage(*args, common.scanFlags); }};
}

const CommandRegistration registration{70, defineImageCommand};

}  // namespace

}  // namespace bravik::cli
