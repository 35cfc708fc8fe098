#pragma once

#include "Etiqueta.h"
#include "Query.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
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

// Renders a box's label from its layout in the database and hands it to the printer.
// Record layouts become a label file of fixed-width or free text lines; template layouts
// are filled per data row and sent directly.
//
// Errors that end the job (a missing layout, after its message; a failing use mark or
// slaughter-record mark) leave as exceptions; everything else is reported through the
// result, the operator's messages and the hooks' cancellations.
class TLayoutEngine
{
public:
    // dataBaseNameThread: the database the job works on.
    TLayoutEngine(const TEtiqueta& dados, const QString& dataBaseNameThread,
                  TLayoutEtiquetaHooks& hooks, const TResultadoLayoutEtiqueta& estado = {});

    // The primary (false) or secondary (true) layout of the box. True when printed, or
    // when there is nothing to print.
    bool ImprimeLayoutEtiqueta(bool secundaria);

    const TResultadoLayoutEtiqueta& resultado() const { return m_resultado; }
    // The combined statement of the last record layout, for diagnosis.
    const QString& instrucaoCombinada() const { return m_instrucao; }
    // The label file of the last record layout (deleted by then).
    const QString& arquivoEtiqueta() const { return m_arquivo; }

    // Appends one field's column expression to the select list being built. campo is a
    // row of the layout's field list; dados the opened data query.
    void MontaColunaLayout(const TQuery& campo, const TQuery& dados, QString& lista);

    // The template-layout parameters of the job for the names the query uses.
    void PreencheParametrosModelo(const QString& sql, TParametrosEtiquetaList& lista) const;

private:
    struct TLayout
    {
        double id = 0;
        QString descricao;
        QString sql;
        double ativo = 1;
    };

    bool imprimeRegistro(const TLayout& layout, double idLayout);
    bool imprimeModelo(const TLayout& layout, double idLayout);
    void atribuiParametrosRegistro(TQuery& q) const;
    QVariant valorParametro(const QString& nome, bool modelo) const;
    QString proximoNomeArquivo(const QString& pasta) const;
    void mostraMensagem(const QString& texto, int tamanhoFonte, bool somErro);

    TEtiqueta m_dados;
    QString m_banco;
    TLayoutEtiquetaHooks& m_hooks;
    TResultadoLayoutEtiqueta m_resultado;
    QString m_instrucao;
    QString m_arquivo;
};

// Folder of the label files: the temporary folder's "NORVA" subfolder.
QString PastaEtiquetas();

} // namespace norva
