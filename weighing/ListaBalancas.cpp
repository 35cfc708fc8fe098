/*
 * Builds and keeps the station's list of scale devices, one element per distinct port. The query
 * groups the scale items by port, and for each group the item's parameters are loaded to decide
 * between a serial port, a TCP socket or no device. Elements are guarded pointers, because the
 * owner may destroy a device while the list still holds its place.
 */
#include "ListaBalancas.h"

#include "Query.h"
#include "Rotinas.h"

#include <QSerialPort>
#include <QTcpSocket>

namespace norva {

namespace {

// An empty port is no port: it groups and sorts with the null ones, after every serial port,
// so that the serial indices match the station's scale list.
const char* const kListaBalanca = R"(SELECT /*LISTABALANCA*/
       row_number() OVER (ORDER BY nullif(pbi.porta, '')) - 1 AS indice,
       nullif(pbi.porta, '') AS porta,
       min(pbi.id_parametro_balanca_item) AS id_parametro_balanca_item
  FROM norva_pcp.parametro_balanca_item pbi
  JOIN norva_pcp.parametro_balanca p ON p.id_parametro_balanca = pbi.id_parametro_balanca
 WHERE p.codigo_empresa = :CODIGO_EMPRESA
   AND p.estacao = :NOME_ESTACAO
 GROUP BY nullif(pbi.porta, '')
 ORDER BY nullif(pbi.porta, ''))";

} // namespace

TSeletorBalanca seletorBalanca(qint32 terminalSemPortaSerial, int quantidadeBalancas)
{
    // Without serial ports the selector is hidden and disabled, whatever the count. Otherwise it
    // shows, and a count of 0 or 2 enables it while exactly 1 disables it.
    if (terminalSemPortaSerial != 0)
        return {};
    return {true, quantidadeBalancas != 1};
}

void TListaBalancas::criaListaBalancas(int codigoEmpresa, const QString& nomeEstacao, QObject* dono,
                                       TParametrizacaoPeriferico& parametroPeriferico)
{
    if (!FDispositivos.isEmpty())
        return;
    TQuery Q_ListaBalanca;
    Q_ListaBalanca.SQL() << QString::fromUtf8(kListaBalanca);
    Q_ListaBalanca.ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(codigoEmpresa);
    Q_ListaBalanca.ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(nomeEstacao);
    Q_ListaBalanca.Open();
    for (; !Q_ListaBalanca.Eof(); Q_ListaBalanca.Next()) {
        // This overwrites the caller's parameters on each turn, so after the loop they describe
        // the last row and not the scale in use.
        parametroPeriferico = carregaParametrosPeriferico(
            codigoEmpresa, nomeEstacao,
            Q_ListaBalanca.FieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger());
        // Every row gets its element, so that the indices stay those of the query.
        QObject* dispositivo = nullptr;
        if (parametroPeriferico.balancaComunicacao == QStringLiteral("S"))
            dispositivo = new QSerialPort(dono);
        else if (parametroPeriferico.balancaComunicacao == QStringLiteral("I"))
            dispositivo = new QTcpSocket(dono);
        FDispositivos.append(dispositivo);
    }
}

QObject* TListaBalancas::dispositivoBalanca(int indice) const
{
    if (indice < 0 || indice >= FDispositivos.size())
        return nullptr;
    return FDispositivos[indice];
}

void TListaBalancas::fechaPortas()
{
    // Sockets and null elements fail the cast and are passed over.
    for (const QPointer<QObject>& d : FDispositivos) {
        if (auto* porta = qobject_cast<QSerialPort*>(d.data()); porta && porta->isOpen())
            fechaDispositivo(porta);
    }
}

void TListaBalancas::liberaDispositivos()
{
    // A device its owner already destroyed reads as null here, and deleting null does nothing.
    for (const QPointer<QObject>& d : FDispositivos)
        delete d.data();
    FDispositivos.clear();
}

} // namespace norva
