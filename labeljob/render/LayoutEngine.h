#pragma once

#include "Etiqueta.h"
#include "EtiquetaRenderizada.h"
#include "Query.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

namespace norva {

class TParametrosEtiquetaList;

// What the engine does to the job that belongs to the job.
class TLayoutEtiquetaHooks
{
public:
    virtual ~TLayoutEtiquetaHooks() = default;
    // Undoes the registered box with a numbered reason; database errors travel on.
    virtual void CancelaImpressao(const QString& motivo) = 0;
    // Marks the carcass slaughter record as printed.
    virtual void MarcaRegistroAbate() = 0;
};

// The job's fields the engine writes. The job copies them back after each call.
struct TResultadoLayoutEtiqueta
{
    bool etiquetaImpressa = false;
    bool Impressaodll = false;
    // The last message the engine showed.
    QString mensagemSincronizada;
    int tamanhoFonteMsg = 0;
    bool disparaSomErro = false;
};

// One layout parameter: its name in the data query, the type it is declared with in
// record layouts (ftUnknown: not offered there) and its type code in template layouts.
struct TParametroLayout
{
    QString nome;
    TFieldType tipoRegistro;
    int tipoModelo;
};
const std::vector<TParametroLayout>& ParametrosLayout();

// One field of a record layout, as the layout's tables hold it.
struct TCampoLayout
{
    QString tipo;
    QString conteudo;
    QString formato;
    QString ordemRegistro; // the record's order, as a whole number
    QString tamanho;       // as a whole number
    bool eliminaEspaco = false;
    bool fixo = false;
};

// A layout row with its fields in the order of their records and their own.
struct TLayoutExp
{
    double id = 0;
    QString descricao;
    QString sql;
    double ativo = 1;
    bool modelo = false;
    std::vector<TCampoLayout> campos;
};

// The layouts a job has read, by id: a layout does not change between the labels of one job,
// so it is read once per job, row and fields in one statement.
using TLayoutsLidos = std::map<double, TLayoutExp>;

// Renders a box's label from its layout in the database: record layouts become the lines
// of a label file (fixed-width or free text), template layouts one filled template per data
// row. Renderiza returns the bytes and their destination and touches no file or printer;
// the label job has the printer output send them, so that it can commit a label's database
// work before its label goes out.
//
// Errors that end the job (a missing layout, after its message; a failing use mark or
// slaughter-record mark) leave as exceptions; everything else is reported through the
// result, the operator's messages and the hooks' cancellations.
class TLayoutEngine
{
public:
    // banco: the database the job works on, kept alive by the caller. lidos: the job's
    // layouts already read (none: read each call).
    TLayoutEngine(const TEtiqueta& dados, TDatabase& banco, TLayoutEtiquetaHooks& hooks,
                  const TResultadoLayoutEtiqueta& estado = {}, TLayoutsLidos* lidos = nullptr);

    // Renders the primary (false) or secondary (true) layout of the box into saida. True
    // when there is a label to send or nothing to print (saida then sends nothing).
    bool Renderiza(bool secundaria, TEtiquetaRenderizada& saida);

    const TResultadoLayoutEtiqueta& resultado() const { return m_resultado; }
    // The combined statement of the last record layout, for diagnosis.
    const QString& instrucaoCombinada() const { return m_instrucao; }

    // Appends one field's column expression to the select list being built; dados is the
    // opened data query.
    void MontaColunaLayout(const TCampoLayout& campo, const TQuery& dados, QString& lista);

    // The template-layout parameters of the job for the names the query uses.
    void PreencheParametrosModelo(const QString& sql, TParametrosEtiquetaList& lista) const;

private:
    // The layout of that id, from the job's layouts or the database; nullptr when absent.
    const TLayoutExp* layout(double idLayout);
    bool renderizaRegistro(const TLayoutExp& layout, double idLayout, TEtiquetaRenderizada& saida);
    bool renderizaModelo(const TLayoutExp& layout, double idLayout, TEtiquetaRenderizada& saida);
    void atribuiParametrosRegistro(TQuery& q) const;
    QVariant valorParametro(const QString& nome, bool modelo) const;
    void mostraMensagem(const QString& texto, int tamanhoFonte, bool somErro);

    TEtiqueta m_dados;
    TDatabase& m_banco;
    TLayoutEtiquetaHooks& m_hooks;
    TResultadoLayoutEtiqueta m_resultado;
    TLayoutsLidos* m_lidos;
    TLayoutsLidos m_proprios;
    QString m_instrucao;
};

} // namespace norva
