#pragma once
// The shared objects an analysis works with: the stop request, status and progress display,
// the folder model with its lock and tree, the analyser used for recovery estimates, the
// operation report and the main window.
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

struct AnalysisContext {
  const std::atomic<bool>* cancel = nullptr;
  ProgressSink* status = nullptr;    // status-bar text
  ProgressSink* progress = nullptr;  // progress bar
  FolderMap* folders = nullptr;
  TreeWindow* tree = nullptr;
  const std::atomic<TreeItem>* currentItem = nullptr;
  TreeLock* treeLock = nullptr;
  FsAnalyzer* chanceAnalyser = nullptr;  // may be null
  std::mutex* chanceLock = nullptr;      // guards every call into chanceAnalyser
  OperationReport* report = nullptr;     // may be null
  MainWindowSink* mainWindow = nullptr;

  bool cancelled() const { return cancel && cancel->load(); }
  TreeContext treeContext() const { return {tree, folders, currentItem, mainWindow}; }
};

}  // namespace bravik
