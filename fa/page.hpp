// placeholder
#pragma once
#include <string>
#include "events.hpp"
class PageSink : public Sink {
public:
    explicit PageSink(long long maxLines) : maxLines_(maxLines) {}
    std::string text() const { return ""; }
private:
    long long maxLines_;
};
