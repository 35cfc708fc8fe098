/*
 * Builds the printer content of one label from a layout kept in the database and the label's data.
 * Renderiza resets the output, loads the layout through a cache and takes one of two paths: a
 * model layout is handed to TParametrosEtiquetaList, and the other kind is built here as SQL. On
 * that second path the layout's query is opened once to learn its columns, wrapped in a SELECT
 * with one expression per field, and run again, so that the database does the formatting.
 * Parameters are bound by name from one shared table, in both runs. Messages and flags gather in
 * m_resultado, where Impressaodll, set while the columns are being built, decides how the rows are
 * read.
 */
#include "LayoutEngine.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Mensagens.h"
#include "Norva.h"
#include "ParametrosEtiqueta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace norva {

namespace {

// A SQL literal that holds quotes, hence the doubled ones. As the third argument of TO_CHAR it
// asks for a comma as decimal mark and a dot between groups, whatever the session uses.
const QString kNls = QStringLiteral("'NLS_NUMERIC_CHARACTERS='',.'''");

// Doubling the quotes keeps the text inside its literal: D'AGUA becomes 'D''AGUA'.
QString literalSql(const QString& texto)
{
    QString t = texto;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// A quoted name is matched by the server letter for letter, case included, so callers must pass
// the server's own spelling.
QString identificadorSql(const QString& nome)
{
    QString n = nome;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString textoInteiro(const TField& campo)
{
    return campo.isNull() ? QString() : QString::number(qint64(std::trunc(campo.asFloat())));
}

// The program's own Exception carries a QString message; what() of other exceptions is read in the
// local 8-bit encoding.
QString mensagemErro(const std::exception& e)
{
    if (const auto* n = dynamic_cast<const Exception*>(&e))
        return n->message();
    return QString::fromLocal8Bit(e.what());
}

// The thread's default database while the engine works, so that the shared routines
// (RetornaCampo, RetornaEmpresa) run on the job's connection.
class BancoDaThread
{
public:
    // The old name is saved by the initializer, before the body replaces it. Swapping the two
    // would lose the name to restore.
    explicit BancoDaThread(const QString& nome) : m_anterior(TDatabase::defaultName())
    {
        TDatabase::setThreadDefaultName(nome);
    }
    // Being a destructor, it also restores the name when an exception, such as the one that leaves
    // Renderiza through Abort, unwinds the stack.
    ~BancoDaThread() { TDatabase::setThreadDefaultName(m_anterior); }
    // A copy would restore the old name early, while the first object is still in use.
    BancoDaThread(const BancoDaThread&) = delete;
    BancoDaThread& operator=(const BancoDaThread&) = delete;

private:
    QString m_anterior;
};

// Accepts the forms a date may arrive in. Null gives an invalid date-time, a plain date becomes
// midnight, a text is parsed, and anything else is taken as a number in Delphi's date count.
QDateTime comoDataHora(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString)
        return strToDateTime(v.toString());
    return fromDelphiDate(v.toDouble());
}

} // namespace

// The parameter names a layout's SQL may use, each with its type for the record path and its type
// for the model path. ftUnknown means that the record path does not bind the name, while a model
// still receives it; DATA is one such case. A new row also needs a branch in valorParametro, or
// its value is empty.
const std::vector<TParametroLayout>& ParametrosLayout()
{
    using T = TFieldType;
    static const std::vector<TParametroLayout> tabela = {
        {QStringLiteral("ID_LOTE_ENTRADA"), T::ftFloat, tdReal},
        {QStringLiteral("NUMERO_CAIXA"), T::ftString, tdTexto},
        {QStringLiteral("ID_IDIOMA"), T::ftFloat, tdReal},
        {QStringLiteral("MAQUINA"), T::ftString, tdTexto},
        {QStringLiteral("DATA_IMPRESSA"), T::ftDateTime, tdDataHora},
        {QStringLiteral("DATA_PRODUCAO"), T::ftDateTime, tdDataHora},
        {QStringLiteral("DATA"), T::ftUnknown, tdDataHora},
        {QStringLiteral("PESO"), T::ftFloat, tdReal},
        {QStringLiteral("NUMERO_LOTE"), T::ftFloat, tdReal},
        {QStringLiteral("DATA_VALIDADE"), T::ftDate, tdDataHora},
        {QStringLiteral("QUANTIDADE"), T::ftFloat, tdReal},
        {QStringLiteral("CODIGO_PRODUTO"), T::ftString, tdTexto},
        {QStringLiteral("TARA_CAIXA"), T::ftFloat, tdReal},
        {QStringLiteral("TARA_EMBALAGEM"), T::ftFloat, tdReal},
        {QStringLiteral("PESO_BRUTO"), T::ftFloat, tdReal},
        {QStringLiteral("PESO_LIQUIDO"), T::ftFloat, tdReal},
        {QStringLiteral("SEQUENCIAL_PRODUTO"), T::ftFloat, tdReal},
        {QStringLiteral("CODIGO_EMPRESA"), T::ftFloat, tdReal},
        {QStringLiteral("EMPRESA"), T::ftFloat, tdReal},
        {QStringLiteral("CLIENTE"), T::ftFloat, tdReal},
        {QStringLiteral("CODIGO_FABRICA"), T::ftString, tdTexto},
        {QStringLiteral("PRODUTO_SIMILAR"), T::ftString, tdTexto},
        {QStringLiteral("SEQUENCIAL_PRODUTO_SIMILAR"), T::ftFloat, tdReal},
        {QStringLiteral("ID_CARCACA_PESAGEM"), T::ftFloat, tdReal},
        {QStringLiteral("CRACHA"), T::ftString, tdTexto},
        {QStringLiteral("DATA_ABATE"), T::ftDateTime, tdDataHora},
        {QStringLiteral("EMPRESA_CONECTADA"), T::ftFloat, tdReal},
        {QStringLiteral("ID_PALLET"), T::ftFloat, tdReal},
        {QStringLiteral("ID_GANCHEIRA"), T::ftFloat, tdReal},
        {QStringLiteral("BANDA"), T::ftInteger, tdInteiro},
        {QStringLiteral("RASTREABILIDADE"), T::ftUnknown, tdTexto},
        {QStringLiteral("ID_TABELA_PCP"), T::ftUnknown, tdReal},
        {QStringLiteral("ID_ITEM_TABELA_PCP"), T::ftUnknown, tdReal},
    };
    return tabela;
}

// Without a map from the caller the engine caches layouts in its own m_proprios. A map passed in
// is kept by pointer, so it must outlive the engine; engines that share one read each layout once.
TLayoutEngine::TLayoutEngine(const TEtiqueta& dados, TDatabase& banco, TLayoutEtiquetaHooks& hooks,
                             const TResultadoLayoutEtiqueta& estado, TLayoutsLidos* lidos)
    : m_dados(dados), m_banco(banco), m_hooks(hooks), m_resultado(estado),
      m_lidos(lidos ? lidos : &m_proprios)
{
}

// The text, font size and sound flag go into the result before the message is shown, so the caller
// can also read them from there.
void TLayoutEngine::mostraMensagem(const QString& texto, int tamanhoFonte, bool somErro)
{
    m_resultado.mensagemSincronizada = texto;
    m_resultado.tamanhoFonteMsg = tamanhoFonte;
    m_resultado.disparaSomErro = somErro;
    MensagemPadrao(texto, tamanhoFonte, somErro);
}

// Gets the value for one name of ParametrosLayout; the comparison is case-sensitive, so pass the
// table's spelling. The flag modelo changes only the expiry date and the company. Some branches
// query the database through the shared routines, which is why Renderiza sets the thread's default
// database first and why callers ask only for names the SQL uses.
QVariant TLayoutEngine::valorParametro(const QString& nome, bool modelo) const
{
    const TEtiqueta& d = m_dados;
    if (nome == QLatin1String("ID_LOTE_ENTRADA"))
        return d.idLoteEntrada;
    if (nome == QLatin1String("NUMERO_CAIXA"))
        return d.numeroCaixa;
    if (nome == QLatin1String("ID_IDIOMA"))
        return d.idIdioma;
    if (nome == QLatin1String("MAQUINA"))
        return TextoValor(RetornaCampo(QStringLiteral("NORVA_PCP.PARAMETRO_BALANCA"),
                                       QStringLiteral("ID_PARAMETRO_BALANCA"),
                                       QStringLiteral("upper(ESTACAO)"), NomeTerminal()));
    if (nome == QLatin1String("DATA_IMPRESSA"))
        return d.dataImpressa;
    if (nome == QLatin1String("DATA_PRODUCAO") || nome == QLatin1String("DATA"))
        return d.dataProducao;
    if (nome == QLatin1String("PESO") || nome == QLatin1String("PESO_LIQUIDO"))
        return d.pesoLiquido;
    if (nome == QLatin1String("NUMERO_LOTE"))
        return d.numeroLote;
    // The record path gets the day without the time, to match ftDate in the table, while a model
    // keeps the full date-time. An invalid date is passed on as it is, for both.
    if (nome == QLatin1String("DATA_VALIDADE"))
        return modelo || !d.dataValidade.isValid() ? QVariant(d.dataValidade)
                                                   : QVariant(d.dataValidade.date());
    if (nome == QLatin1String("QUANTIDADE"))
        return double(d.qtdPC);
    if (nome == QLatin1String("CODIGO_PRODUTO"))
        return d.codigoProduto;
    if (nome == QLatin1String("TARA_CAIXA"))
        return d.taraCaixa;
    if (nome == QLatin1String("TARA_EMBALAGEM"))
        return d.taraEmbalagem;
    if (nome == QLatin1String("PESO_BRUTO"))
        return d.pesoBruto;
    if (nome == QLatin1String("SEQUENCIAL_PRODUTO"))
        return d.sequencialProduto;
    if (nome == QLatin1String("CODIGO_EMPRESA") || nome == QLatin1String("EMPRESA")) {
        // Without a production line the label's own company counts. With one, the line's company
        // wins.
        if (d.idLinhaProducao == 0)
            return d.codigoEmpresa;
        const QVariant daLinha = RetornaCampo(
            QStringLiteral("NORVA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
            QStringLiteral("ID_LINHA_PRODUCAO"), d.idLinhaProducao);
        // Only the record path falls back to the label's company when the line has none; a model
        // receives the blank lookup result.
        if (!modelo && TextoValor(daLinha).trimmed().isEmpty())
            return d.codigoEmpresa;
        return daLinha;
    }
    if (nome == QLatin1String("CLIENTE"))
        return d.codigoCliente;
    if (nome == QLatin1String("CODIGO_FABRICA"))
        return d.codigoFabricaCodBar;
    if (nome == QLatin1String("PRODUTO_SIMILAR"))
        return TextoValor(d.codigoProdutoSimilar);
    if (nome == QLatin1String("SEQUENCIAL_PRODUTO_SIMILAR"))
        return d.sequencialProdutoSimilar;
    if (nome == QLatin1String("ID_CARCACA_PESAGEM"))
        return d.idCarcacaPesagem;
    if (nome == QLatin1String("CRACHA"))
        return d.cracha;
    if (nome == QLatin1String("DATA_ABATE"))
        return comoDataHora(d.dataAbate);
    if (nome == QLatin1String("EMPRESA_CONECTADA"))
        return RetornaEmpresa().toDouble();
    if (nome == QLatin1String("ID_PALLET"))
        return d.idPallet;
    if (nome == QLatin1String("ID_GANCHEIRA"))
        return d.idGancheira;
    if (nome == QLatin1String("BANDA"))
        return d.banda;
    if (nome == QLatin1String("RASTREABILIDADE"))
        return d.rastreabilidade;
    if (nome == QLatin1String("ID_TABELA_PCP"))
        return d.idTabelaPcp;
    if (nome == QLatin1String("ID_ITEM_TABELA_PCP"))
        return d.idItemTabelaPcp;
    // Reached only by a name that has no branch above.
    return {};
}

// Binds the parameters that the query really names, ignoring case. It runs once for each of the
// two queries of renderizaRegistro, since the second contains the text of the first. A parameter
// missing from the table is left as it was.
void TLayoutEngine::atribuiParametrosRegistro(TQuery& q) const
{
    const QStringList usados = q.paramNames();
    for (const TParametroLayout& p : ParametrosLayout()) {
        if (p.tipoRegistro == TFieldType::ftUnknown ||
            !usados.contains(p.nome, Qt::CaseInsensitive))
            continue;
        AtribuiParametro(q.ParamByName(p.nome), p.tipoRegistro, valorParametro(p.nome, false));
    }
}

// Works from the SQL text because no query object exists on this path. The call to
// rewriteNamedParameters serves only to collect names; the rewritten SQL is dropped. As the loop
// walks the table, a name used twice in the SQL is added once, and the list follows the table's
// order.
void TLayoutEngine::PreencheParametrosModelo(const QString& sql,
                                             TParametrosEtiquetaList& lista) const
{
    QStringList usados;
    rewriteNamedParameters(sql, &usados);
    for (const TParametroLayout& p : ParametrosLayout()) {
        if (usados.contains(p.nome, Qt::CaseInsensitive))
            lista.Add({p.nome, valorParametro(p.nome, true), p.tipoModelo});
    }
}

// Finds a layout with its fields, or gives nullptr when the id does not exist. The pointer leads
// into the cache, so it is good only as long as that map. A missing id is not cached and is
// queried again next time.
const TLayoutExp* TLayoutEngine::layout(double idLayout)
{
    // A cached layout is not compared with the database again, so an edit to it shows up only with
    // a fresh map.
    const auto lido = m_lidos->find(idLayout);
    if (lido != m_lidos->end())
        return &lido->second;
    TQuery q(m_banco);
    q.SQL() << QStringLiteral(R"(SELECT /*PRG #8214*/ L.ID_LAYOUT_EXP, L.DESCRICAO, L.SQL, L.ATIVO,
       COALESCE(L.NOVO_LAYOUT, 0) NOVO_LAYOUT, C.ID_LAYOUT_EXP_CAMPO, R.ORDEM ORDEM_REGISTRO,
       C.TIPO, C.FORMATO,
       C.TAMANHO, C.CONTEUDO, C.ELIMINA_ESPACO_VAZIO, R.FIXO
  FROM NORVA_VEN.LAYOUT_EXP L
  LEFT JOIN (NORVA_VEN.LAYOUT_EXP_REGISTRO R
             JOIN NORVA_VEN.LAYOUT_EXP_CAMPO C
               ON C.ID_LAYOUT_EXP_REGISTRO = R.ID_LAYOUT_EXP_REGISTRO)
    ON R.ID_LAYOUT_EXP = L.ID_LAYOUT_EXP
 WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT
 ORDER BY R.ORDEM, C.ORDEM)");
    q.ParamByName(QStringLiteral("ID_LAYOUT")).setAsFloat(idLayout);
    q.Open();
    if (q.Eof())
        return nullptr;
    TLayoutExp l;
    // The layout's own columns repeat on every row of the join, so reading them from the first row
    // is enough.
    l.id = q.FieldByName(QStringLiteral("ID_LAYOUT_EXP")).asFloat();
    l.descricao = q.FieldByName(QStringLiteral("DESCRICAO")).asString();
    l.sql = q.FieldByName(QStringLiteral("SQL")).asString();
    const TField& ativo = q.FieldByName(QStringLiteral("ATIVO"));
    // A null ATIVO counts as active; only a stored 0 makes renderizaRegistro refuse the layout.
    l.ativo = ativo.isNull() ? 1 : ativo.asFloat();
    l.modelo = q.FieldByName(QStringLiteral("NOVO_LAYOUT")).asInteger() == 1;
    // A layout without fields comes as one row without a field.
    for (; !q.Eof() && !q.FieldByName(QStringLiteral("ID_LAYOUT_EXP_CAMPO")).isNull(); q.Next()) {
        TCampoLayout c;
        c.tipo = q.FieldByName(QStringLiteral("TIPO")).asString();
        c.conteudo = q.FieldByName(QStringLiteral("CONTEUDO")).asString();
        c.formato = q.FieldByName(QStringLiteral("FORMATO")).asString();
        // Kept as text because it becomes part of the column alias: order 3 gives X3. The query's
        // ORDER BY keeps the fields of a record together, which the line building relies on.
        c.ordemRegistro = textoInteiro(q.FieldByName(QStringLiteral("ORDEM_REGISTRO")));
        c.tamanho = textoInteiro(q.FieldByName(QStringLiteral("TAMANHO")));
        c.eliminaEspaco = q.FieldByName(QStringLiteral("ELIMINA_ESPACO_VAZIO")).asFloat() == 1;
        c.fixo = q.FieldByName(QStringLiteral("FIXO")).asFloat() == 1;
        l.campos.push_back(std::move(c));
    }
    return &m_lidos->emplace(idLayout, std::move(l)).first->second;
}

// Renders the main or the secondary label into saida. True with nothing rendered is a valid
// outcome: it means no secondary layout was asked for. A missing layout ends in Abort, while other
// failures may come back as false after a message.
bool TLayoutEngine::Renderiza(bool secundaria, TEtiquetaRenderizada& saida)
{
    // Clears what an earlier label left, so a path that fails before setting the mode does not
    // hand over old content.
    saida = {};
    saida.porta = m_dados.portaImpressora;
    saida.spool = m_dados.usaSpoolImpressora;
    saida.numeroCaixa = m_dados.numeroCaixa;
    // The id is a double and is cut before the test, so 0.5 counts as no layout just as 0 does.
    if (secundaria && std::trunc(m_dados.idLayoutImpressaoSecundaria) < 1)
        return true;
    const double idLayout =
        secundaria ? m_dados.idLayoutImpressaoSecundaria : m_dados.idLayoutImpressao;
    // Must stand before the layout is rendered, because valorParametro uses routines that run on
    // the thread's default database.
    BancoDaThread banco(m_banco.databaseName());

    const TLayoutExp* lido = layout(idLayout);
    if (!lido) {
        mostraMensagem(QStringLiteral("Verifique a existência do Layout Informado(") +
                           floatToStr(idLayout) + QStringLiteral(")!"),
                       20, true);
        // Has to leave by an exception: the code below dereferences lido.
        Abort();
    }
    const bool resultado = lido->modelo ? renderizaModelo(*lido, idLayout, saida)
                                        : renderizaRegistro(*lido, idLayout, saida);
    m_resultado.etiquetaImpressa = resultado;
    return resultado;
}

// The layout's SQL is used here only to find the parameters; RenderizaLayout gets the layout's id
// and the fixed SQL. An error while rendering becomes a message and false. The parameters are
// filled outside the try, so an error in one of their lookups goes to the caller instead.
bool TLayoutEngine::renderizaModelo(const TLayoutExp& layout, double idLayout,
                                    TEtiquetaRenderizada& saida)
{
    TParametrosEtiquetaList lista;
    PreencheParametrosModelo(layout.sql, lista);
    try {
        saida.textos = lista.RenderizaLayout(m_dados.sqlFixaImpressao, QString(), idLayout);
        saida.modo = TEtiquetaRenderizada::TModo::Direto;
        saida.mensagemNaFalha = true;
        return true;
    } catch (const std::exception& e) {
        mostraMensagem(mensagemErro(e), 20, true);
        return false;
    }
}

// Runs the layout's query for its columns, builds m_instrucao around it and turns the resulting
// rows into a file or a direct text. For the query SELECT PESO FROM T, a constant ^XA in record 1
// gives SELECT '^XA' AS X1 FROM (SELECT PESO FROM T) DADOS.
bool TLayoutEngine::renderizaRegistro(const TLayoutExp& layout, double idLayout,
                                      TEtiquetaRenderizada& saida)
{
    bool resultado = false;
    m_instrucao.clear();
    try {
        if (layout.ativo == 0) {
            const QString inativo = QStringLiteral("O Layout Informado(") + floatToStr(idLayout) +
                                    QStringLiteral(") encontra-se inativo! Por favor, verifique!");
            mostraMensagem(inativo, 20, true);
            // Caught below, where the print is cancelled like any other failure.
            throw Exception(inativo);
        }

        // A fixed SQL that is not blank replaces the layout's own query, but the fields still come
        // from the layout, so it must supply the columns they name.
        const QString consulta = m_dados.sqlFixaImpressao.trimmed().isEmpty()
                                     ? layout.sql
                                     : m_dados.sqlFixaImpressao.trimmed();
        // Opened for the names, server spelling and categories of its columns, which
        // MontaColunaLayout needs; its rows are not read.
        TQuery dados(m_banco);
        dados.SQL() << consulta;
        atribuiParametrosRegistro(dados);
        dados.Open();

        QString lista;
        for (const TCampoLayout& campo : layout.campos)
            MontaColunaLayout(campo, dados, lista);

        // PostgreSQL wants a name for a subquery in FROM.
        m_instrucao =
            lista.isEmpty()
                ? QStringLiteral("SELECT NULL LINHA FROM (") + consulta + QStringLiteral(") DADOS")
                : lista + QStringLiteral("   FROM (") + consulta + QStringLiteral(") DADOS");
        // The inner query still holds its named parameters, so they have to be bound again here.
        TQuery etiqueta(m_banco);
        etiqueta.SQL() << m_instrucao;
        atribuiParametrosRegistro(etiqueta);
        etiqueta.Open();

        // No row means no label: the message lists each parameter with its value, to show what the
        // query looked for, and resultado stays false.
        if (etiqueta.Eof()) {
            QString texto =
                QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (") +
                floatToStr(idLayout) + QStringLiteral(") ! Parametros: ");
            const QStringList nomes = etiqueta.paramNames();
            for (const QString& nome : nomes)
                texto += nome + QStringLiteral(" = ") +
                         TextoValor(etiqueta.ParamByName(nome).value()) + QLatin1Char('\r');
            texto += QStringLiteral("Total parametros: ") + QString::number(nomes.size());
            // Filled before the hook runs, so that the result already describes the failure while
            // the print is being cancelled.
            m_resultado.mensagemSincronizada = texto;
            m_resultado.tamanhoFonteMsg = 20;
            m_resultado.disparaSomErro = true;
            m_hooks.CancelaImpressao(QStringLiteral("02-") + texto);
            mostraMensagem(texto, 20, true);
        } else {
            const CodePage ansi = CodePage::fromSettings();
            QByteArray conteudo;
            QString direto;
            // Trims both ends of the finished line, so RPAD blanks survive between columns but not
            // at the end. An empty line still gives its line break.
            auto escreveLinha = [&](const QString& linha) {
                conteudo += ansi.encode(linha.trimmed());
                conteudo += "\r\n";
            };
            for (; !etiqueta.Eof(); etiqueta.Next()) {
                QString linha;
                QString registroAnterior;
                // Neighbouring columns of the same record join into one line, and a change of
                // record starts a new one. Columns X1, X1, X2 with values A, B, C give the lines
                // AB and C.
                for (int i = 0; i < etiqueta.FieldCount(); ++i) {
                    const TField& campo = etiqueta.Fields(i);
                    const QString valor = campo.asString();
                    // One field of type U switches the whole label to direct text: all values are
                    // strung together with no trimming and no line breaks, and only the UNICODE
                    // columns are decoded from hexadecimal.
                    if (m_resultado.Impressaodll) {
                        direto += campo.fieldName().contains(QLatin1String("UNICODE"))
                                      ? HexParaTexto(valor)
                                      : valor;
                        continue;
                    }
                    // Only the part before the first underscore counts, so X1 and X1_1 would
                    // belong to the same record.
                    const QString registro = campo.fieldName().section(QLatin1Char('_'), 0, 0);
                    if (i == 0) {
                        linha = valor;
                    } else if (registro == registroAnterior) {
                        linha += valor;
                    } else {
                        escreveLinha(linha);
                        linha = valor;
                    }
                    registroAnterior = registro;
                }
                // The last line of a row has no change of record after it to write it out.
                if (!m_resultado.Impressaodll)
                    escreveLinha(linha);
            }
            resultado = true;
            if (m_resultado.Impressaodll) {
                saida.modo = TEtiquetaRenderizada::TModo::Direto;
                saida.textos = {direto};
            } else {
                saida.modo = TEtiquetaRenderizada::TModo::Arquivo;
                saida.arquivo = conteudo;
            }
        }
    } catch (const std::exception& e) {
        const QString texto = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de "
                                             "Impressão !\r") +
                              floatToStr(layout.id) + QStringLiteral(" - ") + layout.descricao +
                              QStringLiteral("!\r\r") + mensagemErro(e);
        // The failure may come after part of the work is done, so result and mode are set back and
        // the caller finds nothing to print.
        resultado = false;
        saida.modo = TEtiquetaRenderizada::TModo::Nada;
        mostraMensagem(texto, 9, true);
        m_resultado.Impressaodll = false;
        m_hooks.CancelaImpressao(QStringLiteral("03-") + texto);
    }

    // Closing work, whatever happened above; a failing mark ends the job.
    m_resultado.Impressaodll = false;
    // These marks stand outside the try, so their exceptions reach the caller. Id 0 names no
    // layout to mark.
    if (idLayout != 0)
        MarcaUsoLayout(m_banco.databaseName(), idLayout);
    if (m_dados.setaImpressaoClassificacaoFinalRastreabilidade &&
        !m_dados.cracha.trimmed().isEmpty())
        m_hooks.MarcaRegistroAbate();
    return resultado;
}

// Appends one field of the layout to the SELECT list. Types V and U name a column of dados; every
// other type is a constant. Trimming wins over fixed width wherever both are set. A column of
// category Other adds nothing to the list.
void TLayoutEngine::MontaColunaLayout(const TCampoLayout& campo, const TQuery& dados,
                                      QString& lista)
{
    const QString& tipo = campo.tipo;
    const QString& conteudo = campo.conteudo;
    const QString& r = campo.ordemRegistro;
    const bool unicode = tipo == QLatin1String("U");
    const QString s = unicode ? QStringLiteral("UNICODE") : QString();
    const QString f = literalSql(campo.formato);
    const QString& t = campo.tamanho;
    const bool trim = campo.eliminaEspaco;
    const bool fixo = campo.fixo;
    // Fields of one record share an alias on purpose: renderizaRegistro reads the record back from
    // the column name.
    const QString apelido = QStringLiteral(" AS X") + r;

    QString expressao;
    if (tipo != QLatin1String("V") && !unicode) {
        const QString k = literalSql(conteudo);
        // With content AB and size 5, the fixed form gives AB and three blanks; RPAD also cuts a
        // longer text down to the size.
        if (trim)
            expressao = QStringLiteral(" TRIM(") + k + QStringLiteral(")") + apelido;
        else if (fixo)
            expressao = QStringLiteral(" RPAD(") + k + QStringLiteral(", ") + t +
                        QStringLiteral(")") + apelido;
        else
            expressao = k + apelido;
    } else {
        // Set while the list is being built, so it is known before the first row is read.
        // renderizaRegistro clears it at the end, which keeps it from reaching the next label.
        if (unicode)
            m_resultado.Impressaodll = true;
        // The column as the layout names it; the server's own spelling goes into the SQL.
        const TField* coluna = nullptr;
        // An exact match is preferred, so of two columns that differ only in case the one the
        // layout names is taken. FieldByName is the fallback.
        for (int i = 0; i < dados.FieldCount() && !coluna; ++i) {
            if (dados.Fields(i).fieldName() == conteudo)
                coluna = &dados.Fields(i);
        }
        if (!coluna)
            coluna = &dados.FieldByName(conteudo);
        const QString c = identificadorSql(coluna->serverName());
        // Both the number and the date form are prepared here, but each is used only for its own
        // category; a text column ignores the format.
        const QString numero = QStringLiteral("TO_CHAR(") + c + QStringLiteral(", ") + f +
                               QStringLiteral(", ") + kNls + QStringLiteral(")");
        const QString data =
            QStringLiteral("TO_CHAR(") + c + QStringLiteral(" , ") + f + QStringLiteral(")");
        switch (coluna->category()) {
        case TFieldCategory::Number:
            // TO_CHAR puts blanks before a positive number, so the fixed form trims before it
            // pads. 12.5 with format 990D00 and size 8 becomes 12,50 followed by three blanks,
            // aligned to the left.
            if (fixo)
                expressao = trim ? QStringLiteral(" TRIM(") + numero + QStringLiteral(")")
                                 : QStringLiteral(" RPAD(TRIM(") + numero + QStringLiteral("), ") +
                                       t + QStringLiteral(")");
            else
                expressao = trim ? QStringLiteral(" TRIM( ") + numero + QStringLiteral(")")
                                 : QLatin1Char(' ') + numero;
            break;
        case TFieldCategory::Date:
            if (fixo)
                expressao = trim ? QStringLiteral(" TRIM(") + data + QStringLiteral(")")
                                 : QStringLiteral(" RPAD(") + data + QStringLiteral(", ") + t +
                                       QStringLiteral(")");
            else
                expressao = trim ? QStringLiteral(" TRIM( ") + data + QStringLiteral(")")
                                 : QLatin1Char(' ') + data;
            break;
        case TFieldCategory::Text:
            if (trim)
                expressao = QStringLiteral(" TRIM(") + c + QStringLiteral(")");
            else if (fixo)
                expressao =
                    QStringLiteral(" RPAD(") + c + QStringLiteral(", ") + t + QStringLiteral(")");
            else
                expressao = QLatin1Char(' ') + c;
            break;
        case TFieldCategory::Other:
            return;
        }
        // The suffix makes names such as X1UNICODE, by which renderizaRegistro knows which values
        // are hexadecimal.
        expressao += apelido + s;
    }
    if (expressao.trimmed().isEmpty())
        return;
    // The first expression brings the SELECT with it, so a list that is still empty tells
    // renderizaRegistro that no field gave a column, and it selects NULL instead.
    lista += lista.isEmpty() ? QStringLiteral("SELECT ") + expressao
                             : QStringLiteral(", \r") + expressao;
}

} // namespace norva
