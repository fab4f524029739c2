#include "widgets/IdleTask.h"

#include <utility>

namespace widgets {

IdleTask::~IdleTask() {
  if (source_ != 0) g_source_remove(source_);
}

void IdleTask::run_once(std::function<void()> work) {
  work_ = std::move(work);
  if (source_ == 0) source_ = g_idle_add(&IdleTask::run, this);
}

gboolean IdleTask::run(gpointer self) noexcept {
  auto& task = *static_cast<IdleTask*>(self);
  task.source_ = 0;
  std::function<void()> const work = std::exchange(task.work_, {});
  if (work) work();
  return G_SOURCE_REMOVE;
}

}  // namespace widgets
