#pragma once

#include <string>

#include "companion_settings.h"

namespace sonaux::bench {

// A private object folder and suffix for one benchmark run, removed afterwards.
class BenchNamespace {
  public:
    BenchNamespace();
    ~BenchNamespace();
    BenchNamespace(const BenchNamespace&) = delete;
    BenchNamespace& operator=(const BenchNamespace&) = delete;
    CompanionSettings settings() const;

  private:
    std::string root_;
};

}  // namespace sonaux::bench
