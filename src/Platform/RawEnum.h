#pragma once
// Enumerations whose cases have a fixed text form (persisted, sent to a server, or matched against
// names from outside), written once as a constexpr table instead of once per enumeration.
//
// A table struct declares the cases and one row per case:
//
//     struct EdgeTable {
//         enum Case : std::uint8_t { left, right };
//         struct Row {
//             Case value;
//             std::string_view raw;
//             // ...any further columns the enumeration needs (symbol, link, label)
//         };
//         static constexpr std::array<Row, 2> rows{{{left, "left"}, {right, "right"}}};
//     };
//     class Edge : public platform::RawEnum<Edge, EdgeTable> {
//     public:
//         using RawEnum::RawEnum;
//     };
//
// Edge then has Edge::left, rawValue(), id(), allCases() (declaration order), fromRaw() (exact
// match only), equality with Edge and with the case, and std::hash. Behaviour beyond that (a
// geometry, a locale) stays in the class as its own members, reading extra columns through row().
//
// Layering: this part needs nothing but the standard library so the ports can use it. Titles need
// the kit's language type, which lives a layer up: kel::KelTitledEnum (KelKit/KelTitledEnum.h)
// derives from this template and adds title()/subtitle() for tables with titleEn/titleTr (and
// subtitleEn/subtitleTr) columns. Code above the kit uses whichever of the two its table needs.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

namespace detail {

template <class E, std::size_t... I>
constexpr std::array<E, sizeof...(I)> makeAllCases(std::index_sequence<I...>) {
    return {E(E::rows[I].value)...};
}

// Instantiated on first use, once the enumeration class is complete.
template <class E>
inline constexpr auto allCasesOf = makeAllCases<E>(std::make_index_sequence<E::caseCount>{});

// Row i must describe case i (row() indexes by the case) and no two rows may share a raw value
// (fromRaw would never find the second).
template <class Table> constexpr bool tableIsWellFormed() {
    const auto& rows = Table::rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (static_cast<std::size_t>(rows[i].value) != i || rows[i].raw.empty()) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (rows[j].raw == rows[i].raw) return false;
    }
    return true;
}

} // namespace detail

template <class Derived, class Table> class RawEnum : public Table {
public:
    using Case = typename Table::Case;
    using RawEnumTable = Table;
    static constexpr std::size_t caseCount = Table::rows.size();

    constexpr RawEnum(Case c) : value_(c) {}
    constexpr operator Case() const { return value_; }

    constexpr std::string_view rawValue() const { return row().raw; }
    // The raw value, which is also the identity.
    constexpr std::string_view id() const { return rawValue(); }

    // Every case in declaration order.
    static constexpr std::span<const Derived> allCases() { return detail::allCasesOf<Derived>; }
    // Exact raw value only; unknown or differently-cased text gives nothing.
    static constexpr std::optional<Derived> fromRaw(std::string_view raw) {
        for (const auto& r : Table::rows)
            if (r.raw == raw) return Derived(r.value);
        return std::nullopt;
    }

    friend constexpr bool operator==(Derived a, Derived b) { return Case(a) == Case(b); }
    friend constexpr bool operator==(Derived a, Case b) { return Case(a) == b; }

protected:
    constexpr const auto& row() const { return Table::rows[static_cast<std::size_t>(value_)]; }

private:
    static_assert(detail::tableIsWellFormed<Table>(),
                  "rows must follow the case order and have distinct, non-empty raw values");

    Case value_;
};

// The classes built on RawEnum (a type without a RawEnumTable simply does not qualify).
template <class E>
concept RawEnumType = std::is_base_of_v<RawEnum<E, typename E::RawEnumTable>, E>;

} // namespace platform

template <platform::RawEnumType E> struct std::hash<E> {
    std::size_t operator()(E e) const noexcept { return static_cast<std::size_t>(typename E::Case(e)); }
};
