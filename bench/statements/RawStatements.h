#pragma once

// The lot-price and order-list statements written by hand for SQLite: the physical table names,
// LEFT JOINs for the outer joins, CASE for DECODE, COALESCE for NVL and the stored functions under
// their SQLite names. They give the same rows as the screens' statements and are the baseline the
// engine's adaptation is measured against.
namespace raw {

// ?1 the order, ?2 1 for the cash quota price, 0 for the term one.
extern const char* const loteAbatePreco;
// ?1 the slaughter date as stored ("YYYY-MM-DD 00:00:00"), ?2 the company.
extern const char* const principal;

} // namespace raw
