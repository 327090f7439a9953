#pragma once
// TableViewCell: one row (or column) of a TableView, reused as the table scrolls.
//
// The data source fills a cell for an index; when the cell scrolls out of view the table takes
// it away and keeps it for dequeueCell(), so a cell must be ready to show any index.

#include <cstddef>
#include <limits>

#include "engine/scene/Node.h"

namespace engine {

class TableViewCell : public Node {
public:
    static constexpr size_t kNoIndex = std::numeric_limits<size_t>::max();

    static RefPtr<TableViewCell> create() { return makeRef<TableViewCell>(); }

    // The index the cell shows; kNoIndex while it waits for reuse.
    size_t getIdx() const { return idx_; }
    void setIdx(size_t idx) { idx_ = idx; }
    void reset() { idx_ = kNoIndex; }

private:
    size_t idx_ = kNoIndex;
};

}  // namespace engine
