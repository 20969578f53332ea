#include "host/terminal/grow.h"

#include <time.h>

#include <algorithm>

#include "host/terminal/escapes.h"
#include "host/terminal/screen.h"

namespace pigmento::terminal {

namespace {

constexpr int kChartColumns = kScreenColumns, kChartRows = 50;
// How long a terminal asked to grow has to do it; one that does not allow
// it never answers, so this is also what --grow costs there.
constexpr int kGrowWaitMs = 2000, kGrowPollMs = 20;

std::pair<int, int> size_of(const TerminalSession& session) {
  std::pair<int, int> size;
  session.size(&size.first, &size.second);
  return size;
}

}  // namespace

Growth grow_terminal(const TerminalSession& session) {
  Growth growth;
  const auto [columns, rows] = size_of(session);
  if (columns >= kChartColumns && rows >= kChartRows) return growth;
  const int want_columns = std::max(columns, kChartColumns), want_rows = std::max(rows, kChartRows);
  session.write_all(resize_text_area(want_rows, want_columns));
  std::pair<int, int> now{columns, rows};
  for (int waited = 0; waited < kGrowWaitMs && (now.first < want_columns || now.second < want_rows) &&
                       !TerminalSession::stopping();
       waited += kGrowPollMs) {
    const timespec pause{0, kGrowPollMs * 1000000L};
    nanosleep(&pause, nullptr);
    now = size_of(session);
  }
  // It may have grown part of the way.
  if (now == std::pair{columns, rows}) {
    growth.ignored = !TerminalSession::stopping();
    return growth;
  }
  growth.before = std::pair{columns, rows};
  growth.set = now;
  return growth;
}

void give_size_back(const TerminalSession& session, const Growth& growth) {
  if (!growth.before || size_of(session) != growth.set) return;
  session.write_all(resize_text_area(growth.before->second, growth.before->first));
}

std::string growth_ignored_text() {
  return "pigmento: the terminal did not resize its window for --grow; it may not allow programs to "
         "(xterm does with the resource XTerm*allowWindowOps: true)";
}

}  // namespace pigmento::terminal
