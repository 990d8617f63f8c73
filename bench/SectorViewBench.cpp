// Redraws of a sector viewer window on a large source: the window is opened on SOURCE (read as a
// raw volume, sector by sector), then goes to REDRAWS offsets at random (a fixed seed), the first
// and the last byte among them, as the go-to field does, and paints its hex view into an image
// after each; then drags the vertical scroll bar to as many random places, painting after each.
// Prints the time of the opening and the mean and the slowest redraw of each kind:
//
//   sector-view-bench SOURCE [REDRAWS]
//
// Runs on any Qt platform; bench/sector-view-bench runs it offscreen on a 64 GiB sparse file.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/VolumeViewSource.h"
#include "io/ImageInfo.h"
#include "services/ResourceLibrary.h"
#include "ui/CSectorView.h"
#include "ui/CSectorsViewFrame.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void printTimes(const char* label, const std::vector<double>& times) {
  double sum = 0;
  for (const double t : times) sum += t;
  std::printf("%-34s %6zu redraws  mean %7.3f ms  slowest %7.3f ms\n", label, times.size(),
              times.empty() ? 0.0 : sum / static_cast<double>(times.size()),
              times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace bravik;
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: sector-view-bench SOURCE [REDRAWS]\n");
    return 2;
  }
  QApplication application(argc, argv);
  const std::string path = argv[1];
  const long redraws = argc == 3 ? std::max(2L, std::strtol(argv[2], nullptr, 10)) : 1000;
  // The sector header bands show a numbered text; without the library they stay empty.
  if (!resources().load()) std::fprintf(stderr, "sector-view-bench: no resource library, header bands empty\n");

  const Clock::time_point opening = Clock::now();
  auto image = makeRef<ImageInfo>(path, "source");
  ResultCode error = 0;
  Ref<SectorViewSource> source = VolumeViewSource::open(image.get(), true, error);
  if (!source) {
    std::fprintf(stderr, "sector-view-bench: %s cannot be opened (0x%x)\n", path.c_str(), error);
    return 1;
  }
  ui::CSectorsViewFrame frame(nullptr);
  frame.resize(900, 700);
  frame.SetSource(source);
  frame.show();
  QApplication::processEvents();
  ui::CSectorView* view = frame.view();
  QImage canvas(view->viewport()->size(), QImage::Format_RGB32);
  view->viewport()->render(&canvas);
  const double openMs = millisecondsSince(opening);
  const std::uint64_t total = source->TotalSize();
  std::printf("%s: %llu bytes, %u-byte sectors, opened and painted in %.3f ms\n", path.c_str(),
              static_cast<unsigned long long>(total), source->SectorSize(), openMs);

  std::mt19937_64 random(20261214);
  std::uniform_int_distribution<std::uint64_t> offset(0, total - 1);
  std::vector<double> goTimes;
  for (long i = 0; i < redraws; ++i) {
    const std::uint64_t target = i == 0 ? total - 1 : i == 1 ? 0 : offset(random);
    const Clock::time_point start = Clock::now();
    if (!frame.goTo(QString::number(target, 16) + "h") || view->Caret() != target) {
      std::fprintf(stderr, "sector-view-bench: going to %llx failed\n", static_cast<unsigned long long>(target));
      return 1;
    }
    view->viewport()->render(&canvas);
    goTimes.push_back(millisecondsSince(start));
  }

  QScrollBar* bar = view->verticalScrollBar();
  std::uniform_int_distribution<int> place(bar->minimum(), bar->maximum());
  std::vector<double> scrollTimes;
  for (long i = 0; i < redraws; ++i) {
    const int value = i == 0 ? bar->maximum() : place(random);
    const Clock::time_point start = Clock::now();
    bar->setValue(value);
    view->viewport()->render(&canvas);
    scrollTimes.push_back(millisecondsSince(start));
  }

  printTimes("go to an offset and paint", goTimes);
  printTimes("drag the scroll bar and paint", scrollTimes);
  return 0;
}
