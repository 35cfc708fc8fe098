/*
 * Runs small statements through short-lived TQuery objects and turns the result into Qt values,
 * beside text routines that need no database. A database function adds its SQL lines, binds
 * parameters by name, runs the query and reads the fields before the query goes out of scope and
 * frees its result. A field read on an empty result gives an empty or zero value, so a missing row
 * is an error only where a function checks for it. SubstituiNoSQL and AlternaBlocoSQL edit the
 * lines of the caller's query and leave running it to the caller.
 */
#include "Norva.h"

#include "Exceptions.h"
#include "FormatSettings.h"
#include "Query.h"
#include "Texto.h"

#include <QSysInfo>

namespace norva {

QString variantToServerText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::fromLatin1(floatToServerText(value.toDouble()));
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        // Whole seconds only: milliseconds are cut off here, whereas a parameter bound with
        // setAsDateTime keeps them.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        // A null variant becomes empty text, which TQuery sends as NULL when it is bound with
        // setAsString.
        return value.toString();
    }
}

QString RetornaNomeEmpresa(double codigoEmpresa)
{
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    TQuery q;
    q.SQL() << QStringLiteral(
        "select RAZAO_SOCIAL NOME from NORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
    q.ParamByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q.Open();
    // With no matching company the field reads as empty, so the caller gets an empty string and no
    // exception.
    return q.FieldByName(QStringLiteral("NOME")).asString().toUpper();
}

QString RetornaUsuario()
{
    // Oracle's USER: the operator, not the module's login the session runs under.
    TQuery q;
    // The alias is quoted because USER is a reserved word in the server's SQL.
    q.SQL() << QStringLiteral("select norva.usuario() \"USER\" from dual");
    q.Open();
    return q.FieldByName(QStringLiteral("USER")).asString();
}

QVariant RetornaCampo(const QString& tabela, const QString& coluna, const QString& colunaChave,
                      const QVariant& valorChave, const QString& condicao)
{
    TQuery q;
    q.SQL() << QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela +
                   QStringLiteral(" WHERE ") + colunaChave + QStringLiteral(" = :1");
    // The parentheses keep an OR inside condicao from undoing the key condition: AND binds
    // tighter, so with "A = 1 OR B = 2" rows of other keys would match through B. condicao must
    // not bring parameters of its own, since only :1 gets a value and Open() throws for an unbound
    // one.
    if (!condicao.isEmpty())
        q.SQL() << QStringLiteral("AND (") + condicao + QLatin1Char(')');
    // Bound as text without a declared type, so the server converts it to the type of the key
    // column. A null or empty key becomes NULL, which "=" never matches.
    q.ParamByName(QStringLiteral("1")).setAsString(variantToServerText(valorChave));
    q.Open();
    if (q.Eof())
        return {};
    return q.Fields(0).asVariant();
}

QVariant LeConfiguracao(const QString& coluna)
{
    TQuery q;
    q.SQL() << QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM NORVA.CONFIG_NORVA");
    q.Open();
    if (q.Eof())
        return {};
    // coluna is both a piece of SQL and the name looked up in the result, so it has to be a plain
    // column name. An expression would come back under another name and FieldByName would throw.
    return q.FieldByName(coluna).asVariant();
}

QVariant RetornaEmpresa()
{
    TQuery q;
    q.SQL() << QStringLiteral("select NORVA.PKG_NORVA__Get_Empresa() EMPRESA from dual");
    q.Open();
    return QVariant(q.FieldByName(QStringLiteral("EMPRESA")).asInteger());
}

double ProximoSequencial(const QString& sequencia)
{
    const QString nome = sequencia.trimmed();
    try {
        TQuery q;
        // Each successful call uses up a number: nextval is not undone by a rollback, so gaps in
        // the sequence are normal.
        q.SQL() << QStringLiteral("SELECT nextval(:sequencia) SEQUENCIAL FROM DUAL");
        q.ParamByName(QStringLiteral("sequencia")).setAsString(nome);
        q.Open();
        // A double holds whole numbers exactly up to 2^53, about 9.0e15; sequence values have to
        // stay below that.
        return q.FieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const std::exception&) {
        throw Exception(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
    }
}

QDateTime DataServidor()
{
    TQuery q;
    q.SQL() << QStringLiteral("SELECT norva.sysdate() \"Data\" FROM DUAL");
    q.Open();
    return q.FieldByName(QStringLiteral("Data")).asDateTime();
}

void LimpaClausulaIn(int chave)
{
    TQuery q;
    q.SQL() << QStringLiteral("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = :Chave");
    q.ParamByName(QStringLiteral("Chave")).setAsInteger(chave);
    q.ExecSQL();
}

// Adds one row per call and removes none, so a list is stored by calling this once for each value
// under the same chave, and LimpaClausulaIn(chave) empties it. The variant's type alone picks the
// column that gets the value.
void InsereClausulaIn(int chave, const QVariant& valor)
{
    QString coluna;
    // A variant that is null goes to the default branch whatever its type, so it throws and no row
    // is written. Types that aren't listed, 64-bit integers and booleans among them, are refused
    // in the same way.
    switch (valor.isNull() ? QMetaType::UnknownType : valor.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        // The fragment closes the column list itself. For a number the three lines read "INSERT
        // INTO NORVA.CLAUSULA_IN ( CHAVE ,", "NUMERO )" and "VALUES ( :CHAVE , :DADOS )".
        coluna = QStringLiteral("NUMERO ) ");
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        coluna = QStringLiteral("DATA )");
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        coluna = QStringLiteral("CARACTER ) ");
        break;
    default:
        throw Exception(QStringLiteral("Tipo de dado inválido!"));
    }
    TQuery q;
    q.SQL() << QStringLiteral("INSERT INTO NORVA.CLAUSULA_IN ( CHAVE , ") << coluna
            << QStringLiteral("VALUES ( :CHAVE , :DADOS )");
    q.ParamByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    // The text has no declared type, so the same bind serves all three columns: the server
    // converts it to the type of the one chosen above.
    q.ParamByName(QStringLiteral("DADOS")).setAsString(variantToServerText(valor));
    q.ExecSQL();
}

void MarcaUsoLayout(const QString& databaseName, double idLayout)
{
    TQuery q(databaseName);
    q.SQL() << QStringLiteral(" select ")
            << QStringLiteral("   norva_ven.pkg_layout_exp__setar_data_utilizacao(:id_layout_exp) ")
            << QStringLiteral(" from dual ");
    // The SQL has this name in lower case; parameters are found through their case-folded names,
    // so either spelling works.
    q.ParamByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayout);
    // The select is run for what the function does on the server; its result is not read.
    q.Open();
}

// Hands the marked session rows over once: it builds one "name=value" line per row, ended by CR LF
// and in the order of n_value, then deletes those rows. A second call returns empty text unless
// rows were added in between.
QString LeParametrosSessao()
{
    QString texto;
    {
        TQuery q;
        q.SQL() << QStringLiteral(
            "select * from norva.norva_session where name like '*BDE*%' order by n_value");
        q.Open();
        for (; !q.Eof(); q.Next()) {
            QString nome = q.FieldByName(QStringLiteral("name")).asString();
            // The marker only selects the rows and is not part of the name: "*BDE*X" with the
            // value 5 becomes the line "X=5".
            nome.remove(QStringLiteral("*BDE*"));
            texto += nome + QLatin1Char('=') + q.FieldByName(QStringLiteral("c_value")).asString() +
                     QStringLiteral("\r\n");
        }
    }
    // The delete has to follow the loop, as it removes the rows just read. If it throws, the
    // caller gets no text and the rows are not deleted by it.
    TQuery d;
    d.SQL() << QStringLiteral("delete from norva.norva_session where name like '*BDE*%'");
    d.ExecSQL();
    return texto;
}

// Sums the weights of the item's lots in two groups. Lots with an id_item_recepcao_produto count
// as received; lots without one, but with an id_tabela_pcp and no id_item_lote_devolucao, count as
// produced; other lots count in neither. The balance is received minus produced: received lots of
// 100 and 40 and a produced lot of 30 give 140, 30 and 110.
TRastreioOrigem BuscaRastreioOrigem(double idRecepcaoItemRastreado)
{
    TQuery q;
    q.SQL()
        << QStringLiteral("select r.id_recepcao_produto id_ordemRecebimento,")
        << QStringLiteral("       i.id_recepcao_item_rastreado,")
        << QStringLiteral("       r.data_recepcao,")
        << QStringLiteral("       pr.codigo_produto \"Produto\",")
        << QStringLiteral("       substr(pr.descricao, 1, 40) \"Descrição\",")
        << QStringLiteral("       i.sif \"SIF\",")
        << QStringLiteral("       i.tipo_documento \"Tipo Doc\",")
        << QStringLiteral("       i.documento \"Documento\",")
        << QStringLiteral("       i.data_producao \"Data Produção\",")
        << QStringLiteral("       i.data_validade \"Data Validade\",")
        << QStringLiteral("       i.lote \"Lote\",")
        << QStringLiteral("       sum(case when l.id_item_recepcao_produto is not null then l.peso "
                          "else 0 end) \"Recepcionado\",")
        << QStringLiteral("       sum(case when l.id_item_recepcao_produto is null and "
                          "l.id_tabela_pcp is not null")
        << QStringLiteral("                 and l.id_item_lote_devolucao is null then l.peso else "
                          "0 end) \"Produzido\",")
        << QStringLiteral("       sum(case when l.id_item_recepcao_produto is not null then l.peso "
                          "else 0 end) -")
        << QStringLiteral("       sum(case when l.id_item_recepcao_produto is null and "
                          "l.id_tabela_pcp is not null")
        << QStringLiteral("                 and l.id_item_lote_devolucao is null then l.peso else "
                          "0 end) \"Saldo\",")
        << QStringLiteral("       pr.codigo_unidade_medida")
        << QStringLiteral("  from norva_pcp.recepcao_item_rastreado i")
        << QStringLiteral("  join norva_ven.recepcao_produto r on r.id_recepcao_produto = "
                          "i.id_recepcao_produto")
        << QStringLiteral(
               "  join norva_ven.produto pr on pr.sequencial_produto = i.sequencial_produto")
        << QStringLiteral("  join norva_pcp.lote_entrada l on l.id_rastreio_origem = "
                          "i.id_recepcao_item_rastreado")
        << QStringLiteral(" where coalesce(i.ignorar_recepcao, 0) = 0")
        << QStringLiteral("   and i.id_recepcao_item_rastreado = :id_recepcao_item_rastreado")
        << QStringLiteral(
               " group by r.id_recepcao_produto, i.id_recepcao_item_rastreado, r.data_recepcao,")
        << QStringLiteral(
               "          pr.codigo_produto, pr.descricao, i.sif, i.tipo_documento, i.documento,")
        << QStringLiteral(
               "          i.data_producao, i.data_validade, i.lote, pr.codigo_unidade_medida");
    q.ParamByName(QStringLiteral("id_recepcao_item_rastreado")).setAsFloat(idRecepcaoItemRastreado);
    // The joins are inner joins, so an item without lots, or one whose ignorar_recepcao is neither
    // null nor 0, gives no row. The reads below then yield zeros and empty values, and
    // idRastreioOrigem stays 0.
    q.Open();
    TRastreioOrigem r;
    // The server folds this unquoted alias to lower case; the lookup ignores case, so the mixed
    // spelling still finds it.
    r.idOrdemRecebimento = q.FieldByName(QStringLiteral("id_ordemRecebimento")).asFloat();
    r.idRastreioOrigem = q.FieldByName(QStringLiteral("id_recepcao_item_rastreado")).asFloat();
    r.dataRecebimento = q.FieldByName(QStringLiteral("data_recepcao")).asDateTime();
    r.pesoRecepcionado = q.FieldByName(QStringLiteral("Recepcionado")).asFloat();
    r.pesoProduzido = q.FieldByName(QStringLiteral("Produzido")).asFloat();
    r.saldoProduzir = q.FieldByName(QStringLiteral("Saldo")).asFloat();
    r.unidadeMedida = q.FieldByName(QStringLiteral("codigo_unidade_medida")).asString();
    return r;
}

// Prefers the name in the ClientName variable, which Windows remote sessions set to the connecting
// machine, and falls back to this computer's own name. The variable is passed over when it is
// blank, "Console", shorter than 4 characters once trimmed, or holds a "?" or the character
// U+00FF.
QString NomeTerminal()
{
    const QString cliente = qEnvironmentVariable("ClientName");
    const QString limpo = Trim(cliente);
    const bool usaComputador = limpo.isEmpty() || limpo == QLatin1String("Console") ||
                               limpo == QLatin1String("MS Sans Serif") || limpo.size() < 4 ||
                               cliente.contains(QLatin1Char('?')) ||
                               cliente.contains(QChar(0x00FF));
    if (!usaComputador)
        return Maiusculas(cliente);
    // Windows computer names are at most 15 characters; host names can be longer.
    return Maiusculas(QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).left(15));
}

QString SubstituiTexto(const QString& texto, const QString& procurado, const QString& novo)
{
    // QString::replace with an empty search text would insert novo around every character.
    if (procurado.isEmpty())
        return texto;
    QString r = texto;
    r.replace(procurado, novo, Qt::CaseSensitive);
    return r;
}

void SubstituiNoSQL(TQuery& query, const QString& procurado, const QString& novo)
{
    // SQL() gives the query's own lines, so the assignment changes what the next run sends. Lines
    // are searched one at a time: a text split over two lines is not found.
    for (QString& linha : query.SQL())
        linha = SubstituiTexto(linha, procurado, novo);
}

namespace {

// One pass over the text. A start marker inside a block opens a block within it: the block
// ends at the end marker that balances it and is switched whole, inner markers too, so that a
// block switched off is one (nested) comment and switching it on gives the text back. Only the
// text between markers has its colons doubled or halved, so that the markers stay as written.
// A start marker no end marker balances is no block: from it on the text stays as it is.
QString alternaMarcador(const QString& sql, const QString& marcador, bool ligar)
{
    const QString inicioAtivo = QStringLiteral("/*") + marcador + QStringLiteral("(I)*/");
    const QString fimAtivo = QStringLiteral("/*") + marcador + QStringLiteral("(F)*/");
    const QString inicioInativo = QStringLiteral("/*") + marcador + QStringLiteral("(R)");
    const QString fimInativo = marcador + QStringLiteral("(R)*/");
    const QString& inicio = ligar ? inicioInativo : inicioAtivo;
    const QString& fim = ligar ? fimInativo : fimAtivo;
    const QString& novoInicio = ligar ? inicioAtivo : inicioInativo;
    const QString& novoFim = ligar ? fimAtivo : fimInativo;
    QString r;
    r.reserve(sql.size());
    qsizetype pos = 0; // the text before pos is in r
    qsizetype p = 0;
    qsizetype s = sql.indexOf(inicio);
    qsizetype e = sql.indexOf(fim);
    // Each marker is sought again only once passed, so that the pass stays linear.
    const auto adiante = [&](qsizetype& achado, const QString& marca) {
        if (achado >= 0 && achado < p)
            achado = sql.indexOf(marca, p);
    };
    for (;;) {
        adiante(s, inicio);
        if (s < 0)
            break;
        const qsizetype a = s;
        QString bloco = novoInicio;
        p = a + inicio.size();
        int profundidade = 1;
        while (profundidade > 0) {
            adiante(s, inicio);
            adiante(e, fim);
            if (e < 0)
                break;
            const bool abre = s >= 0 && s < e;
            const qsizetype m = abre ? s : e;
            QString trecho = sql.mid(p, m - p);
            if (ligar)
                trecho.replace(QStringLiteral("::"), QStringLiteral(":"));
            else
                trecho.replace(QStringLiteral(":"), QStringLiteral("::"));
            bloco += trecho;
            bloco += abre ? novoInicio : novoFim;
            p = m + (abre ? inicio.size() : fim.size());
            profundidade += abre ? 1 : -1;
        }
        // pos has not moved past this block yet, so dropping bloco here lets the final append copy
        // the text from the unbalanced marker on unchanged.
        if (profundidade > 0)
            break;
        r += QStringView(sql).mid(pos, a - pos);
        r += bloco;
        pos = p;
    }
    r += QStringView(sql).mid(pos);
    return r;
}

} // namespace

void AlternaBlocoSQL(TQuery& query, const QStringList& marcadores, bool ligar)
{
    // Joined into one text because a block may span several lines, and split again afterwards.
    // Each marker works on the result of the one before it.
    QString sql = query.SQL().join(QStringLiteral("\n"));
    for (const QString& m : marcadores)
        sql = alternaMarcador(sql, m, ligar);
    query.SQL() = sql.split(QLatin1Char('\n'));
}

QString ExtraiCodigoLido(const QString& leitura)
{
    // The code starts after the first "=", or at the beginning when there is none: "A=B=C" gives
    // "B=C", and a reading that ends in its only "=" gives empty text.
    const qsizetype igual = leitura.indexOf(QLatin1Char('='));
    const qsizetype inicio = igual < 0 ? 0 : igual + 1;
    // 22 characters, as the server counts them: a pair of UTF-16 units is one character.
    qsizetype fim = inicio;
    for (int caracteres = 0; fim < leitura.size() && caracteres < 22; ++caracteres)
        fim += leitura[fim].isHighSurrogate() && fim + 1 < leitura.size() &&
                       leitura[fim + 1].isLowSurrogate()
                   ? 2
                   : 1;
    return leitura.mid(inicio, fim - inicio);
}

QString HexParaTexto(const QString& hex)
{
    auto digito = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    };
    // All digits are checked before any is converted, those of a dropped tail included, so the -1
    // of digito never reaches the arithmetic below.
    for (qsizetype i = 0; i < hex.size(); ++i) {
        // A NUL sent in its place would print as garbage.
        if (digito(hex[i]) < 0)
            throw Exception(QStringLiteral("Valor hexadecimal inválido na posição %1: \"%2\"")
                                .arg(i + 1)
                                .arg(hex));
    }
    // Whole pairs of bytes make characters; a lone last digit or byte is dropped.
    QString texto(hex.size() / 4, QChar());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // The low byte comes first: "4100" gives lo = 0x41 and hi = 0, the letter "A".
        // "41004200C3" has 10 digits, so 10 / 4 = 2 characters, "AB", and "C3" is dropped.
        const int lo = digito(hex[4 * i]) * 16 + digito(hex[4 * i + 1]);
        const int hi = digito(hex[4 * i + 2]) * 16 + digito(hex[4 * i + 3]);
        texto[i] = QChar(char16_t(lo | (hi << 8)));
    }
    return texto;
}

} // namespace norva
