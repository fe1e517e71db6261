#pragma once

#include <QString>

#include <cstdint>

namespace integration::json {

// The kind of JSON value a dataset column yields; the numbers are those the suite stores.
enum TJSONTipoCampo : std::uint8_t {
    tpString = 0,
    tpNumeric = 1,
    tpInteger = 2,
    tpBoolean = 3,
    tpDate = 4,
    tpDateTime = 5,
    tpMoney = 6,
};

// One mapping entry: which dataset column feeds which JSON key, and as what kind of value.
class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI,
                     TJSONTipoCampo ATipoDoCampoJSon);

    const QString& NomeColunaDataSet() const { return FNomeColunaDataSet; }
    const QString& NomeColunaAPI() const { return FNomeColunaAPI; }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }

    void SetNomeColunaDataSet(const QString& value) { FNomeColunaDataSet = value; }
    void SetNomeColunaAPI(const QString& value) { FNomeColunaAPI = value; }
    void SetTipoDoCampoJSON(TJSONTipoCampo value) { FTipoDoCampoJSON = value; }

private:
    QString FNomeColunaDataSet;
    QString FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

} // namespace integration::json
