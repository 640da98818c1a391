#pragma once

#include <memory>

// Base of every widget the host shows or hosts. Widgets are shared objects; the tab or window that
// holds one keeps it alive.
class SWidget : public std::enable_shared_from_this<SWidget>
{
  public:
    virtual ~SWidget() = default;
};
