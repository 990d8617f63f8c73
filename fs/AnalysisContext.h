#pragma once
// The shared objects an analysis works with: the folder model with its lock and tree, the stop
// request, status and progress display, the analyser used for recovery estimates, the operation
// report and the main window.
//
// The model, the tree and the lock are required and bound when the context is made. Everything
// else is optional: the sinks (status, progress, main window) then go to a stand-in that does
// nothing, so an analyser calls them without testing; for the pointers, null has the meaning
// written beside each.
#include <atomic>
#include <mutex>

#include "base/MainWindowSink.h"
#include "base/ProgressSink.h"
#include "base/TreeWindow.h"
#include "fs/FolderMap.h"
#include "fs/FolderTree.h"

namespace bravik {

class FsAnalyzer;
class OperationReport;
class TreeLock;

// Stand-ins for a sink nobody gave: every call does nothing.
class NoProgress final : public ProgressSink {
 public:
  void setRange(std::uint32_t) override {}
  void setPosition(std::uint32_t) override {}
  void setStatusText(const std::string&) override {}
};
class NoMainWindow final : public MainWindowSink {
 public:
  void send(const MainWindowMessage&) override {}
  void post(const MainWindowMessage&) override {}
};

// A sink the caller may leave unset; `->` then reaches the do-nothing stand-in.
template <class Sink, class StandIn>
class OptionalSink {
 public:
  OptionalSink() = default;
  OptionalSink(Sink* sink) : sink_(sink) {}  // NOLINT: assigned like the pointer it holds
  Sink* operator->() const { return sink_ ? sink_ : &standIn(); }
  Sink& operator*() const { return *operator->(); }
  // The sink that was given, or null.
  Sink* given() const { return sink_; }
  explicit operator bool() const { return sink_ != nullptr; }

 private:
  static Sink& standIn() {
    static StandIn instance;
    return instance;
  }
  Sink* sink_ = nullptr;
};

struct AnalysisContext {
  AnalysisContext(FolderMap& folderMap, TreeWindow& treeWindow, TreeLock& lock)
      : folders(folderMap), tree(treeWindow), treeLock(lock) {}

  // The model the analysis fills, under the exclusive tree lock, and the folder tree it shows.
  FolderMap& folders;
  TreeWindow& tree;
  TreeLock& treeLock;

  const std::atomic<bool>* cancel = nullptr;               // null: never asked to stop
  OptionalSink<ProgressSink, NoProgress> status;           // status-bar text
  OptionalSink<ProgressSink, NoProgress> progress;         // progress bar
  const std::atomic<TreeItem>* currentItem = nullptr;      // null: the list shows no folder
  FsAnalyzer* chanceAnalyser = nullptr;                    // null: no recovery estimates
  std::mutex* chanceLock = nullptr;                        // guards every call into chanceAnalyser
  OperationReport* report = nullptr;                       // null: the lines are dropped
  OptionalSink<MainWindowSink, NoMainWindow> mainWindow;   // who sees the tree change

  bool cancelled() const { return cancel && cancel->load(); }
  TreeContext treeContext() const {
    return {&tree, &folders, currentItem, mainWindow.given()};
  }
};

}  // namespace bravik
