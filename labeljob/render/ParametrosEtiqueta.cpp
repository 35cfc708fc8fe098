/*
 * Turns a database label template into finished label text, one text per data row. RenderizaLayout
 * drives the work: it settles the printer resolution, reads the layout row, binds the query's
 * parameters from the list, runs the query and passes each row to PreencheModelo. The caller must
 * have put every parameter the query names into the list beforehand, since an unmatched name ends
 * the call. Values travel as QVariant with a declared type code, and AtribuiParametro converts
 * them on binding. Failures leave as exceptions, so the caller gets either the complete list or
 * nothing.
 */
#include "ParametrosEtiqueta.h"

#include "Exceptions.h"
#include "FormatSettings.h"
#include "Norva.h"

#include <cmath>

namespace norva {

namespace {

QString textoId(double idLayout)
{
    return floatToStr(idLayout);
}

// Never returns, so callers can use a failed check as a guard and read the row or pointer right
// after it without an else branch.
[[noreturn]] void falhaLayout(const QString& texto)
{
    throw Exception(texto);
}

QString campoVazio(const QString& resolucao, double idLayout)
{
    return QStringLiteral("O campo Código ZPL ") + resolucao +
           QStringLiteral(" do Layout Etiqueta (") + textoId(idLayout) +
           QStringLiteral(") está vazio. Por favor verifique.");
}

// A code outside the four known ones does not fail here. It becomes ftUnknown, which
// AtribuiParametro rejects as soon as the value is not null.
TFieldType tipoDoCodigo(int codigo)
{
    switch (codigo) {
    case tdTexto:
        return TFieldType::ftString;
    case tdInteiro:
        return TFieldType::ftInteger;
    case tdReal:
        return TFieldType::ftFloat;
    case tdDataHora:
        return TFieldType::ftDateTime;
    default:
        return TFieldType::ftUnknown;
    }
}

// Text must parse as a whole number or decimal after trimming, and dates become their Delphi day
// number. Other types go through QVariant's own conversion, and a failed one throws instead of
// passing on a silent zero.
double comoReal(const QVariant& valor)
{
    if (valor.typeId() == QMetaType::QString) {
        double v = 0;
        if (!tryStrToFloat(valor.toString().trimmed(), &v))
            throw Exception(QStringLiteral("'") + valor.toString() +
                            QStringLiteral("' não é um número válido"));
        return v;
    }
    if (valor.typeId() == QMetaType::QDateTime || valor.typeId() == QMetaType::QDate)
        return toDelphiDate(valor.toDateTime());
    bool ok = false;
    const double v = valor.toDouble(&ok);
    if (!ok)
        throw Exception(QStringLiteral("valor não numérico"));
    return v;
}

// A plain date gets midnight as its time. Types other than dates and text are read as a Delphi day
// number, the reverse of what comoReal does with a date.
QDateTime comoDataHora(const QVariant& valor)
{
    switch (valor.typeId()) {
    case QMetaType::QDateTime:
        return valor.toDateTime();
    case QMetaType::QDate:
        return QDateTime(valor.toDate(), QTime(0, 0));
    case QMetaType::QString: {
        const QDateTime d = strToDateTime(valor.toString());
        if (!d.isValid())
            throw Exception(QStringLiteral("'") + valor.toString() +
                            QStringLiteral("' não é uma data válida"));
        return d;
    }
    default:
        return fromDelphiDate(comoReal(valor));
    }
}

} // namespace

// Null gives an empty string. Reals and dates go through the formatting helpers rather than
// QVariant's own toString, which would write them in Qt's format.
QString TextoValor(const QVariant& valor)
{
    if (valor.isNull())
        return {};
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatToStr(valor.toDouble());
    case QMetaType::QDateTime:
        return dateTimeToStr(valor.toDateTime());
    case QMetaType::QDate:
        return dateToStr(valor.toDate());
    default:
        return valor.toString();
    }
}

// Null and invalid date-times are settled before the type is looked at: the parameter is cleared
// but keeps its type. A null therefore binds without error even under ftUnknown.
void AtribuiParametro(TParam& parametro, TFieldType tipo, const QVariant& valor)
{
    if (valor.isNull() ||
        (valor.typeId() == QMetaType::QDateTime && !valor.toDateTime().isValid())) {
        parametro.clear(tipo);
        return;
    }
    switch (tipo) {
    case TFieldType::ftString:
        parametro.setAsString(TextoValor(valor));
        break;
    case TFieldType::ftInteger: {
        const double v = comoReal(valor);
        // Checked before the cast because converting an out-of-range double to int is undefined in
        // C++. 12.0 binds as 12, while 12.5 and 3000000000 throw, and so does -2147483648, as the
        // limit is symmetric.
        if (v != std::trunc(v) || std::abs(v) > 2147483647.0)
            throw Exception(QStringLiteral("valor não inteiro"));
        parametro.setAsInteger(int(v));
        break;
    }
    case TFieldType::ftFloat:
        parametro.setAsFloat(comoReal(valor));
        break;
    case TFieldType::ftDate:
        parametro.setAsDate(comoDataHora(valor).date());
        break;
    case TFieldType::ftDateTime:
        parametro.setAsDateTime(comoDataHora(valor));
        break;
    case TFieldType::ftUnknown:
        throw Exception(QStringLiteral("tipo de dados desconhecido"));
    }
}

// Returns the new item's zero-based index. Each item is allocated on its own, so pointers and
// references from GetParam and Get stay valid when later additions make the vector grow.
int TParametrosEtiquetaList::Add(TParametrosEtiqueta value)
{
    m_itens.push_back(std::make_unique<TParametrosEtiqueta>(std::move(value)));
    return int(m_itens.size()) - 1;
}

TParametrosEtiqueta& TParametrosEtiquetaList::Get(int index)
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("Índice de parâmetro fora dos limites (%1)").arg(index));
    return *m_itens[size_t(index)];
}

// Ignores case and returns the first match, so a later duplicate of a name is never found. The
// list keeps ownership of the result, and nullptr means no such name.
TParametrosEtiqueta* TParametrosEtiquetaList::GetParam(const QString& paramName)
{
    const QString procurado = paramName.toUpper();
    for (auto& p : m_itens) {
        if (p->nome.toUpper() == procurado)
            return p.get();
    }
    return nullptr;
}

// Both lists run in parallel, so valores needs at least as many entries as nomes. Columns are
// applied in order to the same text, which means a marker brought in by an earlier value is still
// filled by a later column.
QString PreencheModelo(const QString& modelo, const QStringList& nomes, const QStringList& valores)
{
    QString texto = modelo;
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        const QString marca = QStringLiteral("<<") + nomes[i] + QStringLiteral(">>");
        // The exact-case test decides whether the column is applied at all; the replacement then
        // ignores case. For column PESO, a template with <<PESO>> and <<peso>> gets both filled,
        // but one with only <<peso>> is left as it is.
        if (texto.contains(marca, Qt::CaseSensitive))
            texto.replace(marca, valores[i], Qt::CaseInsensitive);
        const QString marcaUnicode = QStringLiteral("<<UNICODE ") + nomes[i] + QStringLiteral(">>");
        if (texto.contains(marcaUnicode, Qt::CaseSensitive))
            texto.replace(marcaUnicode, HexParaTexto(valores[i]), Qt::CaseInsensitive);
    }
    return texto;
}

QStringList TParametrosEtiquetaList::RenderizaLayout(const QString& sqlFixa,
                                                     const QString& resolucao, double idLayout)
{
    QString res = resolucao;
    // An empty resolution is looked up for the current company and terminal; with no row there,
    // code 1 (203 dpi) applies.
    if (res.isEmpty()) {
        TQuery q;
        q.SQL() << QStringLiteral(" select B.RESOLUCAO_IMPRESSORA_ZEBRA ")
                << QStringLiteral("   from norva_pcp.parametro_balanca b ")
                << QStringLiteral("  where b.codigo_empresa = :codigo_empresa ")
                << QStringLiteral("    and b.estacao = :estacao ");
        q.ParamByName(QStringLiteral("codigo_empresa")).setAsInteger(RetornaEmpresa().toInt());
        q.ParamByName(QStringLiteral("estacao")).setAsString(NomeTerminal());
        q.Open();
        res = q.Eof() ? QStringLiteral("1") : q.Fields(0).asString();
    }

    QString sqlLayout;
    QString modelo;
    {
        TQuery q;
        q.SQL() << QStringLiteral("SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, "
                                  "L.LAYOUT_ETIQUETA_600dpi ")
                << QStringLiteral("  FROM NORVA_VEN.LAYOUT_EXP L ")
                << QStringLiteral(" WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP ")
                << QStringLiteral("   AND L.NOVO_LAYOUT = 1 ");
        q.ParamByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayout);
        q.Open();
        if (q.Eof())
            falhaLayout(QStringLiteral("Layout Etiqueta (") + textoId(idLayout) +
                        QStringLiteral(") não localizado. Por favor verifique."));
        sqlLayout = q.FieldByName(QStringLiteral("SQL")).asString();
        const QString dpi203 = q.FieldByName(QStringLiteral("LAYOUT_ETIQUETA")).asString();
        const QString dpi300 = q.FieldByName(QStringLiteral("LAYOUT_ETIQUETA_300DPI")).asString();
        const QString dpi600 = q.FieldByName(QStringLiteral("LAYOUT_ETIQUETA_600DPI")).asString();
        // The layout's own SQL must be filled even when sqlFixa is going to replace it. Of the
        // three templates, just the one for the chosen resolution has to have content.
        if (sqlLayout.trimmed().isEmpty())
            falhaLayout(QStringLiteral("O campo Comando SQL do Layout Etiqueta (") +
                        textoId(idLayout) + QStringLiteral(") está vazio. Por favor verifique."));
        if (res == QLatin1String("1") && dpi203.trimmed().isEmpty())
            falhaLayout(campoVazio(QStringLiteral("203 dpi"), idLayout));
        if (res == QLatin1String("2") && dpi300.trimmed().isEmpty())
            falhaLayout(campoVazio(QStringLiteral("300 dpi"), idLayout));
        if (res == QLatin1String("3") && dpi600.trimmed().isEmpty())
            falhaLayout(campoVazio(QStringLiteral("600 dpi"), idLayout));
        if (res == QLatin1String("1"))
            modelo = dpi203;
        else if (res == QLatin1String("2"))
            modelo = dpi300;
        else if (res == QLatin1String("3"))
            modelo = dpi600;
    }

    TQuery dados;
    dados.SQL() << (sqlFixa.isEmpty() ? sqlLayout : sqlFixa);
    const QStringList nomes = dados.paramNames();
    // Every name is resolved before any value is bound, so a missing parameter is reported first.
    // Entries keep the order of nomes, and the binding loop relies on that to pair them by index.
    std::vector<TParametrosEtiqueta*> entradas;
    for (const QString& nome : nomes) {
        TParametrosEtiqueta* p = GetParam(nome);
        if (!p)
            falhaLayout(QStringLiteral("Parâmetro (") + nome +
                        QStringLiteral(") informado no SQL do Layout de Etiqueta (") +
                        textoId(idLayout) +
                        QStringLiteral(") não previsto na Rotina de Impressão"));
        entradas.push_back(p);
    }
    for (size_t i = 0; i < entradas.size(); ++i) {
        const TParametrosEtiqueta& p = *entradas[i];
        try {
            const TFieldType tipo = tipoDoCodigo(p.tipoDados);
            AtribuiParametro(dados.ParamByName(nomes[qsizetype(i)]), tipo, p.valor);
        } catch (const std::exception&) {
            // Replaces the conversion error with a message carrying the parameter's name, value
            // and type code, because the original text does not say which parameter failed.
            falhaLayout(QStringLiteral("Atenção Problemas no parâmetro ") + p.nome +
                        QStringLiteral(" com valor ") + TextoValor(p.valor) +
                        QStringLiteral(" e tipo de dados ") + QString::number(p.tipoDados));
        }
    }
    dados.Open();

    // The markers are matched against the column names as the result set reports them, so an alias
    // in the SELECT decides which marker a column fills.
    QStringList colunas;
    for (int i = 0; i < dados.FieldCount(); ++i)
        colunas << dados.Fields(i).fieldName();
    QStringList textos;
    for (; !dados.Eof(); dados.Next()) {
        QStringList valores;
        for (int i = 0; i < dados.FieldCount(); ++i)
            valores << dados.Fields(i).asString();
        textos << PreencheModelo(modelo, colunas, valores);
        // Marks one use per row: three rows give three texts and three marks, and an empty result
        // gives neither. An exception here also discards the texts already built.
        MarcaUsoLayout(TDatabase::defaultName(), idLayout);
    }
    return textos;
}

} // namespace norva
