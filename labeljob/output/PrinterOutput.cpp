#include "PrinterOutput.h"

#include "Dispositivos.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "Mensagens.h"
#include "ModuleSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <cups/cups.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace norva {

namespace {

constexpr int kTempoConexaoMs = 5000;
constexpr int kTempoEscritaMs = 15000;

std::mutex& estadoLock()
{
    static std::mutex lock;
    return lock;
}

QString& impressoraSelecionada()
{
    static QString nome;
    return nome;
}

TDispositivoTexto& dispositivoTexto()
{
    static TDispositivoTexto d;
    return d;
}

QString textoCodigo(int codigo)
{
    return QStringLiteral("\r\rCódigo Técnico do Erro => ") + QString::number(codigo);
}

// The spooler's last status, never 0 for a step that failed.
int codigoCups()
{
    const ipp_status_t s = cupsLastError();
    return s == IPP_STATUS_OK ? int(IPP_STATUS_ERROR_INTERNAL) : int(s);
}

enum class TEtapaSpool
{
    Nenhuma,
    Abertura,
    Inclusao,
    Copia,
    Escalonamento,
};

struct TResultadoSpool
{
    TEtapaSpool etapa = TEtapaSpool::Nenhuma;
    int codigo = 0;
};

// One raw (or plain-text) job on a destination, step by step as the Windows spooler's
// OpenPrinter / AddJob / CopyFile / ScheduleJob, so that each failure can be told apart.
TResultadoSpool enviaJob(const QString& impressora, const QByteArray& dados, const char* titulo,
                         const char* formato)
{
    TResultadoSpool r;
    const QByteArray nome = impressora.toUtf8();
    cups_dest_t* destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nome.constData(), nullptr);
    if (!destino) {
        r = {TEtapaSpool::Abertura, codigoCups()};
        return r;
    }
    // A stopped or rejecting queue would keep the label instead of printing it.
    const char* estado = cupsGetOption("printer-state", destino->num_options, destino->options);
    const char* aceita =
        cupsGetOption("printer-is-accepting-jobs", destino->num_options, destino->options);
    const bool parada = estado && qstrcmp(estado, "5") == 0;
    const bool recusa = aceita && qstrcmp(aceita, "false") == 0;
    cupsFreeDests(1, destino);
    if (parada || recusa) {
        r = {TEtapaSpool::Inclusao, int(parada ? IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED
                                               : IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)};
        return r;
    }
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, nome.constData(), titulo, 0, nullptr);
    if (job <= 0) {
        r = {TEtapaSpool::Inclusao, codigoCups()};
        return r;
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, nome.constData(), job, titulo, formato, 1) !=
            HTTP_STATUS_CONTINUE ||
        (!dados.isEmpty() && cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados.constData(),
                                                  size_t(dados.size())) != HTTP_STATUS_CONTINUE)) {
        r = {TEtapaSpool::Copia, codigoCups()};
        cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nome.constData(), job, 0);
        return r;
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData()) != IPP_STATUS_OK) {
        r = {TEtapaSpool::Escalonamento, codigoCups()};
        return r;
    }
    return r;
}

void mensagemSpool(const QString& texto)
{
    MensagemPadrao(texto, 9, true);
}

void mensagemPorta(const QString& texto)
{
    MensagemPadrao(texto, 20, true);
}

// The lines of a label file joined without separators, bytes as they are.
QByteArray linhasUnidas(const QByteArray& conteudo)
{
    QByteArray unidas;
    unidas.reserve(conteudo.size());
    for (QByteArray linha : conteudo.split('\n')) {
        if (linha.endsWith('\r'))
            linha.chop(1);
        unidas += linha;
    }
    return unidas;
}

bool spoolTextoPadrao(const QStringList& linhas)
{
    const QString impressora = ImpressoraAtual();
    if (impressora.isEmpty())
        return false;
    QByteArray dados = linhas.join(QStringLiteral("\r\n")).toUtf8();
    dados += "\r\n";
    return enviaJob(impressora, dados, "Texto", CUPS_FORMAT_TEXT).etapa == TEtapaSpool::Nenhuma;
}

TFalhaSaida escreveTcp(const QUrl& url, const QByteArray& dados)
{
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    if (!socket.waitForConnected(kTempoConexaoMs))
        return TFalhaSaida::Abertura;
    if (socket.write(dados) != dados.size())
        return TFalhaSaida::Escrita;
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kTempoEscritaMs))
            return TFalhaSaida::Escrita;
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState &&
        !socket.waitForDisconnected(kTempoConexaoMs)) {
        socket.abort();
        return TFalhaSaida::Fechamento;
    }
    return TFalhaSaida::Nenhuma;
}

} // namespace

TFalhaSaida EscreveSaidaBruta(const QString& porta, const QByteArray& dados)
{
    if (porta.trimmed().isEmpty())
        return TFalhaSaida::Nome;
    if (porta.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) {
        const QUrl url(porta.trimmed(), QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() || url.port() < 1 || !url.path().isEmpty())
            return TFalhaSaida::Nome;
        return escreveTcp(url, dados);
    }
    QFile saida(CaminhoDispositivo(porta));
    if (QFileInfo(saida.fileName()).isDir())
        return TFalhaSaida::Nome;
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return TFalhaSaida::Abertura;
    if (saida.write(dados) != dados.size())
        return TFalhaSaida::Escrita;
    saida.close();
    return saida.error() == QFileDevice::NoError ? TFalhaSaida::Nenhuma : TFalhaSaida::Fechamento;
}

TDispositivoTexto setDispositivoTexto(TDispositivoTexto dispositivo)
{
    std::lock_guard guard(estadoLock());
    TDispositivoTexto anterior = std::move(dispositivoTexto());
    dispositivoTexto() = std::move(dispositivo);
    return anterior;
}

bool ImprimeLinhasTexto(const QStringList& linhas)
{
    TDispositivoTexto d;
    {
        std::lock_guard guard(estadoLock());
        d = dispositivoTexto();
    }
    return d ? d(linhas) : spoolTextoPadrao(linhas);
}

QString ImpressoraAtual()
{
    {
        std::lock_guard guard(estadoLock());
        if (!impressoraSelecionada().isEmpty())
            return impressoraSelecionada();
    }
    cups_dest_t* padrao = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!padrao)
        return {};
    const QString nome = QString::fromUtf8(padrao->name);
    cupsFreeDests(1, padrao);
    return nome;
}

void setImpressoraAtual(const QString& nome)
{
    std::lock_guard guard(estadoLock());
    impressoraSelecionada() = nome;
}

int ImprimePorta(const QString& arquivo, const QString& porta)
{
    if (!QFileInfo::exists(arquivo))
        return 1;
    bool disparaSomErro = false;
    QByteArray conteudo;
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly)) {
        disparaSomErro = true;
        mensagemPorta(QStringLiteral("Problemas ao acessar o arquivo de impressão \"") + arquivo +
                      QStringLiteral("\"!"));
    } else {
        conteudo = entrada.readAll();
        if (entrada.error() != QFileDevice::NoError) {
            disparaSomErro = true;
            mensagemPorta(QStringLiteral("Problemas ao ler o arquivo de impressão \"") + arquivo +
                          QStringLiteral("\"!"));
        }
    }
    // What was read up to a failure is still sent.
    const int enviado = ImprimePortaDados(conteudo, porta);
    return disparaSomErro ? 1 : enviado;
}

int ImprimePortaDados(const QByteArray& conteudo, const QString& porta)
{
    bool disparaSomErro = false;
    const QByteArray texto = linhasUnidas(conteudo);
    if (texto.isEmpty())
        return disparaSomErro ? 1 : 0;

    if (porta.toUpper() == QLatin1String("GENERIC")) {
        ImprimeGenerico(porta, CodePage::fromSettings().decode(texto));
        return disparaSomErro ? 1 : 0;
    }

    TFalhaSaida falha = TFalhaSaida::Nenhuma;
    if (porta == QLatin1String("TSPRN") || porta == QLatin1String("PRN")) {
        if (!ImprimeLinhasTexto({CodePage::fromSettings().decode(texto)}))
            falha = TFalhaSaida::Abertura;
    } else {
        falha = EscreveSaidaBruta(porta, texto + QByteArrayLiteral("\r\n"));
    }
    switch (falha) {
    case TFalhaSaida::Nenhuma:
        break;
    case TFalhaSaida::Nome:
        mensagemPorta(QStringLiteral("Problemas ao abrir conexão com a porta ") + porta +
                      QStringLiteral(" da impressora !"));
        break;
    case TFalhaSaida::Abertura:
        mensagemPorta(QStringLiteral("Problemas ao abrir a porta ") + porta +
                      QStringLiteral(" da impressora !"));
        break;
    case TFalhaSaida::Escrita:
        mensagemPorta(QStringLiteral("Problemas ao enviar dados para a impressora !"));
        break;
    case TFalhaSaida::Fechamento:
        mensagemPorta(QStringLiteral("Problemas ao fechar a conexão com a impressora !"));
        break;
    }
    if (falha != TFalhaSaida::Nenhuma)
        disparaSomErro = true;
    return disparaSomErro ? 1 : 0;
}

int ImprimeSpool(const QString& arquivo, const QString& impressora)
{
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly)) {
        const int codigo = int(IPP_STATUS_ERROR_DOCUMENT_ACCESS);
        mensagemSpool(
            QStringLiteral("Problemas ao transferir dados da impressão para fila de Impressão!") +
            textoCodigo(codigo));
        return codigo;
    }
    return ImprimeSpoolDados(entrada.readAll(), impressora);
}

int ImprimeSpoolDados(const QByteArray& dados, const QString& impressora)
{
    const QString nome = impressora.isEmpty() ? ImpressoraAtual() : impressora;
    const TResultadoSpool r =
        nome.isEmpty() ? TResultadoSpool{TEtapaSpool::Abertura, int(IPP_STATUS_ERROR_NOT_FOUND)}
                       : enviaJob(nome, dados, "", CUPS_FORMAT_RAW);
    switch (r.etapa) {
    case TEtapaSpool::Nenhuma:
        return 0;
    case TEtapaSpool::Abertura:
        mensagemSpool(QStringLiteral("Impressora Padrão não localizada !\rCaso não exista "
                                     "impressora Padrão Instale uma ou use impressão diretamente "
                                     "para porta da Impressora selecionando por exemplo a porta "
                                     "\"LPT1\"!"));
        break;
    case TEtapaSpool::Inclusao:
        mensagemSpool(QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!") +
                      textoCodigo(r.codigo));
        break;
    case TEtapaSpool::Copia:
        mensagemSpool(
            QStringLiteral("Problemas ao transferir dados da impressão para fila de Impressão!") +
            textoCodigo(r.codigo));
        break;
    case TEtapaSpool::Escalonamento:
        mensagemSpool(QStringLiteral("Problemas ao escalonar impressão na fila de Impressão!") +
                      textoCodigo(r.codigo));
        break;
    }
    return r.codigo;
}

void EnviaImpressora(const QString& texto, const QString& porta, bool)
{
    if (texto.trimmed().isEmpty())
        return;
    if (porta.toUpper() == QLatin1String("GENERIC")) {
        ImprimeGenerico(QStringLiteral("Generic"), texto);
        return;
    }
    const bool enviado =
        porta == QLatin1String("TSPRN")
            ? ImprimeLinhasTexto({texto})
            : EscreveSaidaBruta(porta, texto.toUtf8() + QByteArrayLiteral("\r\n")) ==
                  TFalhaSaida::Nenhuma;
    if (!enviado)
        throw Exception(QStringLiteral("Problemas ao abrir conexão com a porta ") + porta +
                        QStringLiteral(" da impressora !"));
}

QString PastaEtiquetas()
{
    QString temp = QDir::tempPath();
    if (temp.isEmpty())
        temp = QStringLiteral("/tmp");
    return QDir(temp).filePath(QStringLiteral("NORVA-") + QString::number(getuid())) +
           QLatin1Char('/');
}

namespace {

// The label folder, made private to this user; a folder someone else could write into or
// swap is refused.
QString preparaPastaEtiquetas()
{
    const QString pasta = PastaEtiquetas();
    const QByteArray caminho = QFile::encodeName(QDir::cleanPath(pasta));
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST)
        throw Exception(QStringLiteral("Não foi possível criar a pasta de etiquetas \"") + pasta +
                        QStringLiteral("\": ") + QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info
    {
    };
    if (::lstat(caminho.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
        throw Exception(QStringLiteral("A pasta de etiquetas \"") + pasta +
                        QStringLiteral("\" não é uma pasta deste usuário!"));
    if ((info.st_mode & 0077) != 0 && ::chmod(caminho.constData(), 0700) != 0)
        throw Exception(QStringLiteral("Não foi possível proteger a pasta de etiquetas \"") +
                        pasta + QStringLiteral("\"!"));
    return pasta;
}

constexpr int kRenomeacoesArquivo = 11;

} // namespace

QString GravaArquivoEtiqueta(const QString& numeroCaixa, const QByteArray& conteudo)
{
    // The box number becomes part of a path: keep it inside the label folder.
    QString caixa = numeroCaixa;
    caixa.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString base = preparaPastaEtiquetas() + QStringLiteral("etiqueta_") + caixa;
    const QString carimbo =
        QDateTime::currentDateTime().toString(QStringLiteral("ddMMyy_HH_mm_ss"));
    for (int renomeacoes = 0; renomeacoes <= kRenomeacoesArquivo; ++renomeacoes) {
        QString nome = base;
        if (renomeacoes > 0)
            nome += carimbo;
        if (renomeacoes > 1)
            nome += QLatin1Char('_') + QString::number(renomeacoes);
        const QByteArray caminho = QFile::encodeName(nome);
        // Taken by creating it: no window between looking and opening.
        const int fd =
            ::open(caminho.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw Exception(QStringLiteral("Não foi possível criar o arquivo de etiqueta \"") +
                            nome + QStringLiteral("\": ") +
                            QString::fromLocal8Bit(std::strerror(errno)));
        }
        qsizetype escrito = 0;
        while (escrito < conteudo.size()) {
            const ssize_t n =
                ::write(fd, conteudo.constData() + escrito, size_t(conteudo.size() - escrito));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            escrito += n;
        }
        const int erro = escrito == conteudo.size() ? 0 : errno;
        if (::close(fd) != 0 || erro != 0) {
            ::unlink(caminho.constData());
            throw Exception(QStringLiteral("Não foi possível gravar o arquivo de etiqueta \"") +
                            nome + QStringLiteral("\"!"));
        }
        return nome;
    }
    throw Exception(QStringLiteral("Não foi possível criar o arquivo de etiqueta \"") + base +
                    QStringLiteral("\": o nome já existe!"));
}

bool EnviaEtiqueta(const TEtiquetaRenderizada& etiqueta, QString* arquivo)
{
    switch (etiqueta.modo) {
    case TEtiquetaRenderizada::TModo::Nada:
        return true;
    case TEtiquetaRenderizada::TModo::Direto:
        try {
            for (const QString& texto : etiqueta.textos)
                EnviaImpressora(texto, etiqueta.porta);
            return true;
        } catch (const Exception& e) {
            if (etiqueta.mensagemNaFalha)
                MensagemPadrao(e.message(), 20, true);
            return false;
        }
    case TEtiquetaRenderizada::TModo::Arquivo:
        break;
    }
    QString nome;
    try {
        nome = GravaArquivoEtiqueta(etiqueta.numeroCaixa, etiqueta.arquivo);
    } catch (const Exception& e) {
        MensagemPadrao(e.message(), 20, true);
        return false;
    }
    if (arquivo)
        *arquivo = nome;
    // Sent from memory; the file is what the plant keeps while the label is on its way.
    const int codigo = etiqueta.spool ? ImprimeSpoolDados(etiqueta.arquivo)
                                      : ImprimePortaDados(etiqueta.arquivo, etiqueta.porta);
    QFile::remove(nome);
    return codigo == 0;
}

void ImprimeGenerico(const QString& nome, const QString& texto)
{
    cups_dest_t* destinos = nullptr;
    const int total = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    const QString procurado = nome.toUpper();
    for (int i = 0; i < total; ++i) {
        const QString candidato = QString::fromUtf8(destinos[i].name);
        if (candidato.toUpper().contains(procurado)) {
            setImpressoraAtual(candidato);
            break;
        }
    }
    cupsFreeDests(total, destinos);
    const QString atual = ImpressoraAtual();
    if (!atual.isEmpty())
        enviaJob(atual, texto.toUtf8(), "Spooler Document Name", CUPS_FORMAT_RAW);
}

} // namespace norva
