/*
 * Drives the preview. A watch thread polls the focused item through FocusWatch and posts
 * MsgPreviewItem to the main window, which then calls preview or close. preview picks a viewer
 * from the plug-in by extension, or an OfficeViewer for compound office files, and places it in
 * the host the GUI settings choose. Title, info and state are kept under lock_ for readers on
 * other threads and copied to both hosts on each change.
 */
#include "preview/PreviewEngine.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>

#include "preview/FocusWatch.h"

namespace bravik::preview {

namespace {
// The state shown when a viewer failed without saying why.
constexpr std::uint32_t kUnexplainedFailure = 1;

peekplug::Rect toRect(const QRect& rect) {
  // Turns width and height into right and bottom edges: a 300 by 400 rect at (0, 20) becomes {0,
  // 20, 300, 420}.
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}
}  // namespace

bool isOleCompound(const unsigned char* head, std::size_t length) {
  static const unsigned char kSignature[12] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0};
  // A head shorter than the signature never matches.
  return length >= sizeof kSignature && std::memcmp(head, kSignature, sizeof kSignature) == 0;
}

bool isRtf(const unsigned char* head, std::size_t length) {
  return length >= 4 && (std::memcmp(head, "{\\rt", 4) == 0 || std::memcmp(head, "{\\RT", 4) == 0);
}

std::string extensionOf(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  // Only a dot after the last separator counts: "a.tar.gz" gives "gz", while "dir.v/file" and
  // "file" give "".
  if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos) return {};
  return name.substr(dot + 1);
}

PreviewEngine::PreviewEngine(PeekplugLibrary& plugin, GuiStateStore& guiState, SettingsStore& settings)
    : plugin_(plugin), guiState_(guiState), settings_(settings) {}

PreviewEngine::~PreviewEngine() {
  // The thread is stopped and joined before close, so it can no longer post to the main window
  // while the viewer is torn down.
  stopRequest_.store(true);
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  close();
}

bool PreviewEngine::start(MainWindowSink* mainWindow, PreviewHost* docked, PreviewHost* floating) {
  mainWindow_ = mainWindow;
  docked_ = docked;
  floating_ = floating;
  visible_.store(guiState_.bPreviewVisible());
  inside_ = !guiState_.bPreviewOutside();
  // Hosts and visibility are stored even when no thread is started, so a second start only updates
  // them.
  if (thread_.joinable() || !mainWindow_) return false;
  stopRequest_.store(false);
  stopped_.store(false);
  try {
    thread_ = std::thread([this] { watch(); });
  } catch (const std::system_error&) {
    stopped_.store(true);
    return false;
  }
  return true;
}

void PreviewEngine::watch() {
  FocusWatch focus;
  while (!stopRequest_.load()) {
    {
      std::unique_lock hold(wakeLock_);
      // The predicate lets only a stop end the wait early; otherwise each poll waits the full
      // interval that FocusWatch chose.
      wake_.wait_for(hold, std::chrono::milliseconds(focus.sleepMs()), [this] { return stopRequest_.load(); });
    }
    if (stopRequest_.load()) break;
    const bool visible = visible_.load();
    const bool refresh = refreshRequest_.load();
    const std::optional<bool> show = focus.poll(focused_.load(), visible, refresh);
    if (!show) continue;
    // The refresh flag is cleared only when this answer came from it, so a refresh asked while
    // hidden waits until the preview is shown.
    if (refresh && visible) refreshRequest_.store(false);
    mainWindow_->post(MsgPreviewItem{*show});
  }
  stopped_.store(true);
}

bool PreviewEngine::preview(const std::string& name, std::unique_ptr<peekplug::Source> source) {
  if (!plugin_.bound() || name.empty() || !source) return false;
  close();
  // The title is set before any lookup, so a file with no viewer still shows its name with the
  // not-available text.
  setState(0);
  setTitle(name);

  std::uint32_t kind = 0;
  std::int32_t viewerId = plugin_.isSupportedFor(extensionOf(name), kind);
  if (viewerId == peekplug::kNoViewer && settings_.bPreviewUnknownAsText())
    viewerId = plugin_.isSupportedFor(kUnknownExtension, kind);
  if (viewerId == peekplug::kNoViewer) return false;

  PreviewHost* host = currentHost();
  if (!host) return false;
  const peekplug::Rect rect = toRect(host->viewerRect());

  bool office = false;
  if (kind == peekplug::kOfficeKind) {
    std::array<unsigned char, 16> head{};
    // Only the first 16 bytes are sniffed. A compound file goes to the office viewer, an RTF head
    // is looked up again as rtf, and anything else keeps the plug-in's viewer.
    const std::uint32_t got = source->read(0, 0, static_cast<std::uint32_t>(head.size()), head.data());
    const std::size_t length = std::min<std::size_t>(got, head.size());
    if (isOleCompound(head.data(), length)) {
      office = true;
    } else if (isRtf(head.data(), length)) {
      viewerId = plugin_.isSupportedFor("rtf", kind);
      if (viewerId == peekplug::kNoViewer) return false;
    }
  }

  std::uint32_t error = 0;
  if (office) {
    std::unique_ptr<peekplug::Viewer> made = officeViewerMaker_ ? officeViewerMaker_(*this) : nullptr;
    if (!made) return false;
    if (!made->create(this, host->viewerParent(), rect, source.get(), kind, &error)) {
      // On failure the source is still owned here and is deleted on return; a zero error becomes
      // state 1, so the host reports a failure.
      setState(error ? error : kUnexplainedFailure);
      return false;
    }
    source.release();  // the viewer owns it now
    viewer_ = std::move(made);
  } else {
    peekplug::Viewer* made = plugin_.preview(viewerId, this, host->viewerParent(), rect, source.get(), error);
    if (!made) {
      setState(error ? error : kUnexplainedFailure);
      return false;
    }
    source.release();  // the viewer owns it now
    viewer_.reset(made);
  }
  std::array<char, kMaxInfo + 1> info{};
  viewer_->description(info.data(), static_cast<std::uint32_t>(info.size()));
  // The last byte is forced to zero in case the viewer filled the buffer without terminating it.
  info.back() = '\0';
  setInfo(info.data());
  if (!visible_.load()) viewer_->hide();
  return true;
}

void PreviewEngine::close() {
  setTitle(std::string());
  setInfo(std::string());
  setState(0);
  viewer_.reset();
}

void PreviewEngine::showFailure(const std::string& name, std::uint32_t state) {
  close();
  setTitle(name);
  setState(state);
}

void PreviewEngine::settingsChanged() {
  const bool visible = guiState_.bPreviewVisible();
  const bool inside = !guiState_.bPreviewOutside();
  visible_.store(visible);
  if (!visible && viewer_) viewer_->hide();
  // The viewer is moved between hosts before the final show, so it appears in its new place.
  if (inside != inside_) {
    inside_ = inside;
    placeViewer();
  }
  if (visible && viewer_ && viewer_->window()) viewer_->window()->show();
}

void PreviewEngine::placeViewer() {
  PreviewHost* host = currentHost();
  if (!viewer_ || !host) return;
  QWidget* window = viewer_->window();
  if (!window || !host->viewerParent()) return;
  const bool shown = visible_.load();
  // Reparenting in Qt hides the widget, so it is shown again afterwards when the preview is
  // visible.
  window->setParent(host->viewerParent());
  window->setGeometry(host->viewerRect());
  if (shown) window->show();
}

void PreviewEngine::requestRefresh() {
  refreshRequest_.store(true);
  wake_.notify_all();
}

std::uint32_t PreviewEngine::state() const {
  std::lock_guard hold(lock_);
  return state_;
}

std::string PreviewEngine::title() const {
  std::lock_guard hold(lock_);
  return title_;
}

std::string PreviewEngine::info() const {
  std::lock_guard hold(lock_);
  return info_;
}

void PreviewEngine::setTitle(const std::string& title) {
  {
    std::lock_guard hold(lock_);
    title_ = title;
  }
  // The hosts are told outside the lock, so a host that calls back into the getters cannot
  // deadlock.
  for (PreviewHost* host : {docked_, floating_})
    if (host) host->setTitle(title);
}

void PreviewEngine::setInfo(const std::string& info) {
  {
    std::lock_guard hold(lock_);
    info_ = info;
  }
  for (PreviewHost* host : {docked_, floating_})
    if (host) host->setInfo(info);
}

void PreviewEngine::setState(std::uint32_t state) {
  {
    std::lock_guard hold(lock_);
    state_ = state;
  }
  for (PreviewHost* host : {docked_, floating_})
    if (host) host->setState(state);
}

}  // namespace bravik::preview
