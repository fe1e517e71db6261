#pragma once

// The lot-price and order-list statements written by hand for SQLite: the physical table names,
// LEFT JOINs for the outer joins, CASE for DECODE, COALESCE for NVL and the stored functions under
// their SQLite names. They give the same rows as the screens' statements and are the baseline the
// engine's adaptation is measured against.
namespace raw {

// The parameters are named as in the screens' statements, upper-case.
extern const char* const loteAbatePreco; // :ID_ORDEM_COMPRA_GADO, :PRECO_VISTA
extern const char* const principal;      // :DATA_ABATE as stored ("YYYY-MM-DD 00:00:00"), :CODIGO_EMPRESA

} // namespace raw
