/*
 * Stores the column name, JSON key and kind exactly as given; empty or blank names are accepted
 * without checks.
 */
#include "integration/json/UDeDadosParaJSON.h"

namespace integration::json {

TDeDadosParaJSON::TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(ANomeColunaDataSet)
    , FNomeColunaAPI(ANomeColunaAPI)
    , FTipoDoCampoJSON(ATipoDoCampoJSon) {}

} // namespace integration::json
