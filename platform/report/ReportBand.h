#pragma once

#include "platform/report/ReportElement.h"

#include <memory>
#include <vector>

namespace platform::report {

// A horizontal strip of the page with its elements: the header on top of every page, the detail
// once per record (as tall as its tallest stretching memo needs, never less than its height), the
// footer at the bottom of every page. A band of height 0 without elements is not printed.
class ReportBand {
public:
    enum class Kind { Header, Detail, Footer };

    explicit ReportBand(Kind kind, double heightMm = 0.0)
        : m_kind(kind)
        , m_heightMm(heightMm) {}

    Kind kind() const { return m_kind; }
    double heightMm() const { return m_heightMm; }
    void setHeightMm(double height) { m_heightMm = height; }

    // The band owns its elements.
    template <typename T, typename... Args> T* add(Args&&... args) {
        auto element = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = element.get();
        m_elements.push_back(std::move(element));
        return raw;
    }
    const std::vector<std::unique_ptr<ReportElement>>& elements() const { return m_elements; }
    ReportElement* element(const QString& name) const; // nullptr when absent

private:
    Kind m_kind;
    double m_heightMm;
    std::vector<std::unique_ptr<ReportElement>> m_elements;
};

} // namespace platform::report
