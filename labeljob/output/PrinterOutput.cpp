/*
 * Delivers label bytes to a printer through a CUPS queue, a raw TCP connection or a device opened
 * by its path. Each route reports the step at which it stopped, and that step is reduced to
 * delivered, failed or uncertain, where uncertain means that the label may already be on paper. A
 * rendered label enters through EnviaEtiqueta, which either sends its texts one by one or keeps a
 * file on disk while the same bytes go to the queue or the port. The selected printer and the
 * replaceable text device are shared by the whole process and guarded by one mutex.
 */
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
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cups/cups.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace norva {

namespace {

// Bounds the connection attempt alone; the delivery deadline in escreveTcp is already running
// while it lasts.
constexpr int kTempoConexaoMs = 5000;

// Guards impressoraSelecionada and dispositivoTexto. The mutex is not recursive, so code that
// holds it must not call ImpressoraAtual, setImpressoraAtual, setDispositivoTexto or
// ImprimeLinhasTexto.
std::mutex& estadoLock()
{
    static std::mutex lock;
    return lock;
}

// Empty means that nobody chose a printer, and ImpressoraAtual then asks CUPS for the default. The
// reference may be used only while estadoLock is held.
QString& impressoraSelecionada()
{
    static QString nome;
    return nome;
}

// An empty function means that ImprimeLinhasTexto falls back to spoolTextoPadrao. The same lock
// rule applies as for the selected printer.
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
    // CUPS may still hold an OK status when a step fails. As OK is 0 and callers read 0 as
    // success, it is replaced by the internal error code.
    const ipp_status_t s = cupsLastError();
    return s == IPP_STATUS_OK ? int(IPP_STATUS_ERROR_INTERNAL) : int(s);
}

using Relogio = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait forever". Fractions are cut, so
// 0.9 ms left already counts as 0.
int restanteMs(Relogio::time_point prazo)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Relogio::now()).count();
    return ms > 0 ? int(ms) : 0;
}

// Waits for events on fd until the deadline (at most fatiaMs when given); the events seen,
// 0 when the time ran out.
short aguardaSocket(int fd, short eventos, Relogio::time_point prazo, int fatiaMs = -1)
{
    // The wait is worked out again on each pass, so signals that interrupt poll cannot stretch the
    // deadline.
    for (;;) {
        int espera = restanteMs(prazo);
        if (fatiaMs >= 0)
            espera = std::min(espera, fatiaMs);
        // poll ignores a negative descriptor, which turns the call into a plain pause; aguardaJob
        // relies on this. With eventos 0, a real descriptor still reports errors and hang-ups.
        pollfd p{fd, eventos, 0};
        const int r = ::poll(&p, 1, espera);
        if (r < 0 && errno == EINTR)
            continue;
        // A poll failure other than an interruption also comes back as 0, so callers treat it like
        // a timeout.
        return r > 0 ? p.revents : 0;
    }
}

// The step at which a queue submission stopped; Nenhuma means that no step failed. imprimeSpool
// picks the user's message by it.
enum class TEtapaSpool
{
    Nenhuma,
    Abertura,
    Inclusao,
    Copia,
    Escalonamento,
};

// Success needs more than etapa Nenhuma: an uncertain job has that too, but with incerta set and a
// timeout in codigo. job is filled only once the queue has accepted the whole document.
struct TResultadoSpool
{
    TEtapaSpool etapa = TEtapaSpool::Nenhuma;
    int codigo = 0;
    int job = 0;
    // Queued, but its end was not seen.
    bool incerta = false;
};

// One raw (or plain-text) job on a destination, step by step as the Windows spooler's
// OpenPrinter / AddJob / CopyFile / ScheduleJob, so that each failure can be told apart.
TResultadoSpool enviaJob(const QString& impressora, const QByteArray& dados, const char* titulo,
                         const char* formato)
{
    TResultadoSpool r;
    const QByteArray nome = impressora.toUtf8();
    // The destination returned is a copy that belongs to this function and must be released with
    // cupsFreeDests.
    cups_dest_t* destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nome.constData(), nullptr);
    if (!destino) {
        r = {TEtapaSpool::Abertura, codigoCups()};
        return r;
    }
    // A stopped or rejecting queue would keep the label instead of printing it.
    const char* estado = cupsGetOption("printer-state", destino->num_options, destino->options);
    const char* aceita =
        cupsGetOption("printer-is-accepting-jobs", destino->num_options, destino->options);
    // "5" is the IPP printer state "stopped". An option that is missing blocks nothing, as both
    // tests need a value to compare.
    const bool parada = estado && qstrcmp(estado, "5") == 0;
    const bool recusa = aceita && qstrcmp(aceita, "false") == 0;
    // estado and aceita point into destino's options, so both flags are worked out before it is
    // freed.
    cupsFreeDests(1, destino);
    if (parada || recusa) {
        // When the queue is both stopped and rejecting, the stopped code is the one reported.
        r = {TEtapaSpool::Inclusao, int(parada ? IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED
                                               : IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)};
        return r;
    }
    // CUPS returns 0 instead of a job id on failure, so the code must be read before another CUPS
    // call replaces it.
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, nome.constData(), titulo, 0, nullptr);
    if (job <= 0) {
        r = {TEtapaSpool::Inclusao, codigoCups()};
        return r;
    }
    // The final 1 marks this as the job's last document. Empty data skips the write, and the job
    // then gets an empty document.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, nome.constData(), job, titulo, formato, 1) !=
            HTTP_STATUS_CONTINUE ||
        (!dados.isEmpty() && cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados.constData(),
                                                  size_t(dados.size())) != HTTP_STATUS_CONTINUE)) {
        // The code is taken before the two cleanup calls below, since each of them sets the CUPS
        // status anew.
        r = {TEtapaSpool::Copia, codigoCups()};
        // The open document is ended first so that the connection can carry the cancel request.
        // The cancel keeps a half-copied label from being printed.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nome.constData(), job, 0);
        return r;
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData()) != IPP_STATUS_OK) {
        r = {TEtapaSpool::Escalonamento, codigoCups()};
        return r;
    }
    // Success here means only that the job is queued; aguardaJob uses the id to learn how it
    // ended.
    r.job = job;
    return r;
}

// The spooler's state of a job; 0 when it cannot be read.
int estadoJob(int job)
{
    char uri[HTTP_MAX_URI];
    // Builds the job's address on the local spooler; job 42, for instance, ends in "/jobs/42".
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/jobs/%d", job);
    ipp_t* pedido = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "job-state");
    // cupsDoRequest frees the request itself, so only the response is released here; ippDelete
    // accepts a null one.
    ipp_t* resposta = cupsDoRequest(CUPS_HTTP_DEFAULT, pedido, "/");
    ipp_attribute_t* estado =
        resposta ? ippFindAttribute(resposta, "job-state", IPP_TAG_ENUM) : nullptr;
    // IPP job states start at 3, which leaves 0 free to mean "not read".
    const int valor = estado ? ippGetInteger(estado, 0) : 0;
    ippDelete(resposta);
    return valor;
}

// Follows a queued job until the spooler says how it ended: stopped, cancelled or aborted is
// a failure, completed a success. A job still waiting or printing when the time is up, or
// one the spooler no longer knows (no job history kept), is uncertain: it may print.
TResultadoSpool aguardaJob(const TResultadoSpool& enviado, qsizetype bytes)
{
    const auto prazo = Relogio::now() + std::chrono::milliseconds(PrazoEntregaMs(bytes));
    for (;;) {
        // The state is asked before the clock is looked at, so a job that finished at the last
        // moment still counts as completed.
        const int estado = estadoJob(enviado.job);
        if (estado == IPP_JSTATE_STOPPED || estado == IPP_JSTATE_CANCELED ||
            estado == IPP_JSTATE_ABORTED)
            return {TEtapaSpool::Escalonamento, int(IPP_STATUS_ERROR_JOB_CANCELED), enviado.job};
        if (estado == IPP_JSTATE_COMPLETED)
            return enviado;
        // The step stays Nenhuma because nothing is known to have failed, while the timeout code
        // keeps ImprimeSpoolDados from returning 0.
        if (estado == 0 || restanteMs(prazo) == 0)
            return {TEtapaSpool::Nenhuma, int(IPP_STATUS_ERROR_TIMEOUT), enviado.job, true};
        // No descriptor is watched: this is a pause of up to 50 ms between questions to the
        // spooler, shorter when the deadline is nearer.
        aguardaSocket(-1, 0, prazo, 50);
    }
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
    // For example, "AB\r\nCD\r\n" splits into "AB\r", "CD\r" and "", and gives "ABCD". Content
    // made only of line ends gives an empty result, which EntregaPortaDados treats as nothing to
    // send.
    QByteArray unidas;
    unidas.reserve(conteudo.size());
    for (QByteArray linha : conteudo.split('\n')) {
        if (linha.endsWith('\r'))
            linha.chop(1);
        unidas += linha;
    }
    return unidas;
}

// The text device used when none was installed. True means that the queue took the text; the job
// is not followed to its end as imprimeSpool does.
bool spoolTextoPadrao(const QStringList& linhas)
{
    const QString impressora = ImpressoraAtual();
    if (impressora.isEmpty())
        return false;
    QByteArray dados = linhas.join(QStringLiteral("\r\n")).toUtf8();
    dados += "\r\n";
    return enviaJob(impressora, dados, "Texto", CUPS_FORMAT_TEXT).etapa == TEtapaSpool::Nenhuma;
}

// Owns one descriptor and closes it at the end of the scope. Copying is forbidden because two
// owners would close the same number twice, and the second close could hit a descriptor opened
// meanwhile.
class TSocket
{
public:
    explicit TSocket(int fd) : m_fd(fd) {}
    ~TSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;
    int fd() const { return m_fd; }
    // The close is the last word of the exchange: its failure counts too.
    bool fecha()
    {
        // The member is cleared before closing, so the destructor does not close again even when
        // this close reports an error.
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }
    // Ends with a reset: bytes still queued never reach the printer.
    void aborta()
    {
        // Linger switched on with zero seconds makes the next close drop the queue and send a
        // reset. Nothing happens until that close, which the destructor performs.
        const linger reset{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }

private:
    int m_fd;
};

// Tries the host's addresses in turn and returns the first connected descriptor, which the caller
// owns, or -1. All addresses share one deadline, so a slow first one leaves less time for the
// next.
int conectaTcp(const QUrl& url, Relogio::time_point prazo)
{
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* enderecos = nullptr;
    const QByteArray host = url.host().toUtf8();
    const QByteArray porta = QByteArray::number(url.port());
    if (::getaddrinfo(host.constData(), porta.constData(), &dica, &enderecos) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = enderecos; a && fd < 0; a = a->ai_next) {
        // Non-blocking, so that connect, send and recv return at once and the waiting is done in
        // aguardaSocket, where the deadline holds.
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        int erro = 0;
        socklen_t tamanho = sizeof erro;
        // A pending connect turns writable both when it succeeds and when it fails, so SO_ERROR
        // decides. A refused connection wakes the poll but leaves a nonzero erro.
        const bool conectado =
            (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ||
             (errno == EINPROGRESS && (aguardaSocket(fd, POLLOUT, prazo) & POLLOUT) &&
              ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tamanho) == 0 && erro == 0));
        if (!conectado) {
            ::close(fd);
            // Back to -1 so that the loop moves on to the next address, and so that -1 is returned
            // when none is left.
            fd = -1;
        }
    }
    ::freeaddrinfo(enderecos);
    return fd;
}

// True means that the local kernel accepted all bytes, not that the printer has them;
// aguardaConfirmacao checks that later.
bool enviaTudo(int fd, const QByteArray& dados, Relogio::time_point prazo)
{
    qsizetype enviado = 0;
    while (enviado < dados.size()) {
        // send may take only a part: of 1000 bytes it may accept 600, and the next pass starts at
        // offset 600. MSG_NOSIGNAL turns a closed connection into an error return instead of a
        // SIGPIPE, which would by default end the process.
        const ssize_t n =
            ::send(fd, dados.constData() + enviado, size_t(dados.size() - enviado), MSG_NOSIGNAL);
        if (n > 0) {
            enviado += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The send buffer is full; the loop goes on once there is room, and gives up when the
        // deadline passes first.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            (aguardaSocket(fd, POLLOUT, prazo) & POLLOUT))
            continue;
        return false;
    }
    return true;
}

// Bytes the peer has not acknowledged yet (the closing FIN counts as one); -1 on error.
int naoConfirmados(int fd)
{
    int fila = 0;
    return ::ioctl(fd, SIOCOUTQ, &fila) == 0 ? fila : -1;
}

// After the printer's confirmation failed to come: whether its side took every byte and the
// connection was not reset (the printer may then have printed the label).
bool tudoRecebido(int fd)
{
    tcp_info info{};
    socklen_t tamanho = sizeof info;
    // The state is tested before the queue, because on a connection that was reset an empty queue
    // does not show that the printer took the bytes.
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &tamanho) != 0 ||
        info.tcpi_state == TCP_CLOSE)
        return false;
    return naoConfirmados(fd) == 0;
}

int erroPendente(int fd)
{
    int erro = 0;
    socklen_t tamanho = sizeof erro;
    // Reading SO_ERROR also clears it, so a socket error is reported once. If the query itself
    // fails, its own errno counts as the error.
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tamanho) == 0 ? erro : errno;
}

// Until the peer's kernel acknowledged every byte and the closing FIN. A reset is a
// failure. Nothing wakes a poll when an acknowledgement arrives, hence the short slices.
bool aguardaConfirmacao(int fd, Relogio::time_point prazo)
{
    for (;;) {
        // A pending error is looked at before the queue, so that a reset is not mistaken for an
        // empty, fully acknowledged queue.
        if (erroPendente(fd) != 0)
            return false;
        const int fila = naoConfirmados(fd);
        // Tested before the deadline, so an acknowledgement that arrived in the last slice still
        // counts.
        if (fila == 0)
            return true;
        if (fila < 0 || restanteMs(prazo) == 0)
            return false;
        // No event is asked for, yet poll still returns early on an error or a hang-up; otherwise
        // the queue is read again after at most 10 ms.
        aguardaSocket(fd, 0, prazo, 10);
    }
}

// Reads what the printer says until it closes its side: the printer's own "all read".
// A reset, or the time running out, is a failure. Its words go to resposta.
bool aguardaFimDoPar(int fd, Relogio::time_point prazo, QByteArray* resposta)
{
    char buffer[512];
    for (;;) {
        // Hang-ups and errors end the wait too; recv then tells them apart, with 0 for an orderly
        // close and a negative result for a reset.
        if (!(aguardaSocket(fd, POLLIN, prazo) & (POLLIN | POLLHUP | POLLERR)))
            return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // Without a target the bytes are dropped, but they must still be read, or the end of the
        // stream would never be reached.
        if (resposta)
            resposta->append(buffer, qsizetype(n));
    }
}

// The three status strings a label printer sends for "~HS": STX … ETX each.
bool leHostStatus(int fd, Relogio::time_point prazo, QByteArray& resposta)
{
    char buffer[256];
    // Counts the ETX bytes in everything received so far, so it does not matter whether the
    // strings come in one read or in pieces. A close before the third ETX is a failure.
    while (resposta.count('\x03') < 3) {
        if (!(aguardaSocket(fd, POLLIN, prazo) & (POLLIN | POLLHUP | POLLERR)))
            return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        resposta.append(buffer, qsizetype(n));
    }
    return true;
}

// Sends a label over one connection in a fixed order: connect, send, optional status query,
// half-close, optional wait for the printer's close, acknowledgement, close. estado is written
// only when the result is TFalhaSaida::Estado.
TFalhaSaida escreveTcp(const QUrl& url, const QByteArray& dados, QString* estado)
{
    const bool consultaEstado = ModuleSettings::flag(setting::HostStatus);
    const bool aguardaFechamento = ModuleSettings::flag(setting::TcpWaitClose);
    // One deadline covers every step below, the connection included; a slow step leaves less time
    // for those after it.
    const auto prazo = Relogio::now() + std::chrono::milliseconds(PrazoEntregaMs(dados.size()));
    TSocket socket(conectaTcp(url, Relogio::now() + std::chrono::milliseconds(kTempoConexaoMs)));
    if (socket.fd() < 0)
        return TFalhaSaida::Abertura;
    // A failure is certain only when the printer cannot have the whole label.
    const auto semConfirmacao = [&socket] {
        // With every byte received, the connection closes normally and the result is uncertain.
        // Otherwise the reset comes first, so that queued bytes do not arrive after the caller was
        // told of a failure.
        if (tudoRecebido(socket.fd()))
            return TFalhaSaida::Confirmacao;
        socket.aborta();
        return TFalhaSaida::Entrega;
    };
    // Part of the label never left, so the connection is reset and the failure is reported as
    // certain.
    if (!enviaTudo(socket.fd(), dados, prazo)) {
        socket.aborta();
        return TFalhaSaida::Escrita;
    }
    if (consultaEstado) {
        QByteArray resposta;
        // The query follows the label on the same connection and must come before the half-close,
        // after which nothing more can be sent.
        if (!enviaTudo(socket.fd(), QByteArrayLiteral("~HS"), prazo) ||
            !leHostStatus(socket.fd(), prazo, resposta))
            return semConfirmacao();
        const QString problemas = ProblemasHostStatus(resposta);
        if (!problemas.isEmpty()) {
            if (estado)
                *estado = problemas;
            // The label has already gone out, so EntregaDaFalha counts this result as uncertain.
            // The socket closes without a reset.
            return TFalhaSaida::Estado;
        }
    }
    // The half-close tells the printer the label is complete.
    if (::shutdown(socket.fd(), SHUT_WR) != 0)
        return semConfirmacao();
    if (aguardaFechamento && !aguardaFimDoPar(socket.fd(), prazo, nullptr))
        return semConfirmacao();
    // Must come after the shutdown: the closing FIN is then in the count too, and zero means that
    // both the label and its end were acknowledged.
    if (!aguardaConfirmacao(socket.fd(), prazo))
        return semConfirmacao();
    // Closed by hand because the destructor would discard the result of the close.
    return socket.fecha() ? TFalhaSaida::Nenhuma : TFalhaSaida::Fechamento;
}

// Waits until a device has sent out what it was given: a serial line drains, a file
// reaches its disk. Devices that keep no such queue say so and pass.
bool esvaziaDispositivo(int fd)
{
    if (::isatty(fd))
        return ::tcdrain(fd) == 0;
    if (::fsync(fd) == 0)
        return true;
    // These codes mean that the target cannot be synchronised, as with pipes and many character
    // devices; other errors count as not drained.
    return errno == EINVAL || errno == EROFS || errno == ENOTSUP;
}

TFalhaSaida escreveDispositivo(const QString& caminho, const QByteArray& dados)
{
    const QByteArray nome = QFile::encodeName(caminho);
    // An ordinary file at this path is created or overwritten, not appended to. O_NOCTTY keeps a
    // serial device from becoming the process's controlling terminal.
    const int fd =
        ::open(nome.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return TFalhaSaida::Abertura;
    qsizetype escrito = 0;
    bool ok = true;
    // Partial writes go on from where they stopped and interrupted ones are repeated. A write of 0
    // bytes ends the loop as a failure, since repeating it might never advance.
    while (ok && escrito < dados.size()) {
        const ssize_t n = ::write(fd, dados.constData() + escrito, size_t(dados.size() - escrito));
        if (n > 0)
            escrito += n;
        else if (!(n < 0 && errno == EINTR))
            ok = false;
    }
    // Written whole but not drained: the device has the label and may still print it.
    const bool esvaziado = ok && esvaziaDispositivo(fd);
    // Closed on every path before a result is chosen. An incomplete write outranks a failed drain,
    // which outranks a failed close.
    const bool fechado = ::close(fd) == 0;
    if (!ok)
        return TFalhaSaida::Escrita;
    if (!esvaziado)
        return TFalhaSaida::Confirmacao;
    return fechado ? TFalhaSaida::Nenhuma : TFalhaSaida::Fechamento;
}

} // namespace

// Gives larger labels more time. With a base of 10000 ms and a rate of 1000 bytes per second, 5000
// bytes give 10000 + 5000 = 15000 ms. The product is worked out in 64 bits, and the size part is
// capped before it is narrowed to int. The rate is a divisor and must be above zero.
int PrazoEntregaMs(qsizetype bytes)
{
    const int base = ModuleSettings::integer(setting::DeliveryTimeoutMs);
    const qint64 taxa = ModuleSettings::integer(setting::MinimumRateBytesPerSecond);
    // Plus what the label needs at the slowest printer allowed; an hour at most.
    return base + int(std::min<qint64>(qint64(bytes) * 1000 / taxa, 3600000));
}

// Reduces different spellings of a destination to one key, so that they compare equal: " generic "
// and "GENERIC" both give "GENERIC". Every spool delivery shares one key, whatever the port says.
QString ChaveDestino(const QString& porta, bool spool)
{
    if (spool)
        return QStringLiteral("spool:");
    const QString nome = porta.trimmed();
    if (nome.toUpper() == QLatin1String("GENERIC"))
        return QStringLiteral("GENERIC");
    if (nome == QLatin1String("PRN") || nome == QLatin1String("TSPRN"))
        return nome;
    // A mapped name can turn into a network address, which is why the prefix is tested again on
    // the result. Network keys are lowered because host names ignore case; device paths keep
    // theirs because Linux file names do not.
    const QString destino = nome.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)
                                ? nome
                                : CaminhoDispositivo(nome).trimmed();
    return destino.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive) ? destino.toLower()
                                                                          : destino;
}

// Splits the failures by whether the whole label had already gone out. After a missing
// confirmation, a reported printer problem or a failed close it may still be printed, so the
// result is uncertain; the remaining failures are definite.
TEntrega EntregaDaFalha(TFalhaSaida falha)
{
    switch (falha) {
    case TFalhaSaida::Nenhuma:
        return TEntrega::Entregue;
    case TFalhaSaida::Confirmacao:
    case TFalhaSaida::Estado:
    case TFalhaSaida::Fechamento:
        return TEntrega::Incerta;
    case TFalhaSaida::Nome:
    case TFalhaSaida::Abertura:
    case TFalhaSaida::Escrita:
    case TFalhaSaida::Entrega:
        break;
    }
    return TEntrega::Falhou;
}

// Returns the problems as text for the user, empty when none is flagged. First string "030,1,0"
// with second string "000,0,1" gives "sem papel, cabeça aberta". An answer too short to read is
// itself reported as a problem.
QString ProblemasHostStatus(const QByteArray& resposta)
{
    // String 1: aaa,b(paper out),c(pause),...; string 2: mmm,n,o(head up),...
    QList<QByteArray> textos;
    for (const QByteArray& parte : resposta.split('\x03')) {
        // Taking the text from STX on drops line ends between the strings; the piece after the
        // last ETX has no STX and is skipped.
        const qsizetype inicio = parte.indexOf('\x02');
        if (inicio >= 0)
            textos << parte.mid(inicio + 1);
    }
    if (textos.size() < 2)
        return QStringLiteral("resposta de estado incompleta");
    const QList<QByteArray> s1 = textos[0].split(',');
    const QList<QByteArray> s2 = textos[1].split(',');
    // Fields 1 and 2 are read below, so each string needs at least three.
    if (s1.size() < 3 || s2.size() < 3)
        return QStringLiteral("resposta de estado incompleta");
    QStringList problemas;
    if (s1[1].trimmed() == "1")
        problemas << QStringLiteral("sem papel");
    if (s2[2].trimmed() == "1")
        problemas << QStringLiteral("cabeça aberta");
    if (s1[2].trimmed() == "1")
        problemas << QStringLiteral("em pausa");
    return problemas.join(QStringLiteral(", "));
}

// Chooses between network and device by the resolved name. It shows no message itself: the caller
// gets the failed step and, for a printer problem, the text in estado.
TFalhaSaida EscreveSaidaBruta(const QString& porta, const QByteArray& dados, QString* estado)
{
    if (porta.trimmed().isEmpty())
        return TFalhaSaida::Nome;
    const auto rede = [](const QString& nome) {
        return nome.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive);
    };
    // A name mapped by Devices/ may stand for a network printer as well as for a device.
    const QString destino = rede(porta) ? porta.trimmed() : CaminhoDispositivo(porta);
    if (rede(destino)) {
        const QUrl url(destino.trimmed(), QUrl::StrictMode);
        // A missing port reads as -1 and is refused, so the port must always be written out. Even
        // a lone slash after it counts as a path and is refused.
        if (!url.isValid() || url.host().isEmpty() || url.port() < 1 || !url.path().isEmpty())
            return TFalhaSaida::Nome;
        return escreveTcp(url, dados, estado);
    }
    // Caught before opening, so that a folder is reported as a bad name and not as a port that
    // failed to open.
    if (QFileInfo(destino).isDir())
        return TFalhaSaida::Nome;
    return escreveDispositivo(destino, dados);
}

// Hands back the device that was in use, so that a caller can put it back later. Passing an empty
// one restores the spooler default.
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
        // The device is copied under the lock and called outside it. It may be slow or call back
        // into this code, and spoolTextoPadrao takes the same lock through ImpressoraAtual.
        std::lock_guard guard(estadoLock());
        d = dispositivoTexto();
    }
    return d ? d(linhas) : spoolTextoPadrao(linhas);
}

QString ImpressoraAtual()
{
    {
        // The lock ends with this block, so a slow spooler does not hold up other threads during
        // the query below.
        std::lock_guard guard(estadoLock());
        if (!impressoraSelecionada().isEmpty())
            return impressoraSelecionada();
    }
    // A null name asks CUPS for the default destination. With no choice and no default the result
    // is empty, which callers must check.
    cups_dest_t* padrao = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!padrao)
        return {};
    const QString nome = QString::fromUtf8(padrao->name);
    cupsFreeDests(1, padrao);
    return nome;
}

// The choice holds for the whole process until it is replaced; an empty name returns to the CUPS
// default.
void setImpressoraAtual(const QString& nome)
{
    std::lock_guard guard(estadoLock());
    impressoraSelecionada() = nome;
}

// Returns 0 when the content was delivered and 1 otherwise. A missing file gives 1 without a
// message, while one that cannot be opened or read shows one.
int ImprimePorta(const QString& arquivo, const QString& porta)
{
    if (!QFileInfo::exists(arquivo))
        return 1;
    // Remembers a read failure past the sending step, so the result is 1 even when the part that
    // was read is delivered. After a failed open the content is empty and nothing goes out.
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

// An uncertain delivery also gives 1; callers that must tell it from a failure use
// EntregaPortaDados.
int ImprimePortaDados(const QByteArray& conteudo, const QString& porta)
{
    return EntregaPortaDados(conteudo, porta) == TEntrega::Entregue ? 0 : 1;
}

// Sends the content as one line to the port, shows a message for each kind of failure and returns
// how sure the delivery is. Content that is empty once its line ends are gone counts as delivered
// and touches no printer.
TEntrega EntregaPortaDados(const QByteArray& conteudo, const QString& porta)
{
    const QByteArray texto = linhasUnidas(conteudo);
    if (texto.isEmpty())
        return TEntrega::Entregue;

    if (porta.toUpper() == QLatin1String("GENERIC")) {
        // The port name doubles as the text searched for among the queue names, ignoring case.
        ImprimeGenerico(porta, CodePage::fromSettings().decode(texto));
        return TEntrega::Entregue;
    }

    TFalhaSaida falha = TFalhaSaida::Nenhuma;
    QString estado;
    // These two names match only in exactly this case and go to the text device, which takes
    // decoded text. A refusal there is reported as a failure to open.
    if (porta == QLatin1String("TSPRN") || porta == QLatin1String("PRN")) {
        if (!ImprimeLinhasTexto({CodePage::fromSettings().decode(texto)}))
            falha = TFalhaSaida::Abertura;
    } else {
        // Here the bytes go out in the encoding they came in, closed by a single line end in place
        // of those removed above.
        falha = EscreveSaidaBruta(porta, texto + QByteArrayLiteral("\r\n"), &estado);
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
    case TFalhaSaida::Entrega:
        mensagemPorta(QStringLiteral("A impressora ") + porta +
                      QStringLiteral(" não confirmou o recebimento da etiqueta !"));
        break;
    case TFalhaSaida::Confirmacao:
        mensagemPorta(QStringLiteral("A impressora ") + porta +
                      QStringLiteral(" recebeu a etiqueta, mas não confirmou a impressão: ela "
                                     "pode ter sido impressa !"));
        break;
    case TFalhaSaida::Estado:
        mensagemPorta(QStringLiteral("A impressora ") + porta + QStringLiteral(" informou: ") +
                      estado + QStringLiteral(" !"));
        break;
    }
    return EntregaDaFalha(falha);
}

// Returns 0 on success, otherwise an IPP status code. An unreadable file uses such a code too, so
// callers deal with one set of numbers.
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

namespace {

// Queues the data, follows the job and shows the message for its outcome. An empty printer name
// means the current one; if there is none either, the result is a failure at the opening step.
TResultadoSpool imprimeSpool(const QByteArray& dados, const QString& impressora)
{
    const QString nome = impressora.isEmpty() ? ImpressoraAtual() : impressora;
    TResultadoSpool r =
        nome.isEmpty() ? TResultadoSpool{TEtapaSpool::Abertura, int(IPP_STATUS_ERROR_NOT_FOUND)}
                       : enviaJob(nome, dados, "", CUPS_FORMAT_RAW);
    // Only a job that was queued has an id to follow; an earlier failure keeps the step and code
    // it came with.
    if (r.etapa == TEtapaSpool::Nenhuma)
        r = aguardaJob(r, dados.size());
    switch (r.etapa) {
    case TEtapaSpool::Nenhuma:
        if (r.incerta)
            mensagemSpool(QStringLiteral("A fila de impressão não confirmou o fim da impressão: "
                                         "a etiqueta pode ter sido impressa!"));
        return r;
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
    return r;
}

} // namespace

// An uncertain job also returns a nonzero code, that of the timeout; EntregaSpoolDados tells it
// from a failure.
int ImprimeSpoolDados(const QByteArray& dados, const QString& impressora)
{
    return imprimeSpool(dados, impressora).codigo;
}

TEntrega EntregaSpoolDados(const QByteArray& dados, const QString& impressora)
{
    const TResultadoSpool r = imprimeSpool(dados, impressora);
    // Tested first, because an uncertain job carries a nonzero code and would otherwise be read as
    // a failure.
    if (r.incerta)
        return TEntrega::Incerta;
    return r.codigo == 0 ? TEntrega::Entregue : TEntrega::Falhou;
}

namespace {

// Sends one text and reports the failed step without a message, leaving EnviaImpressora to throw
// and EnviaEtiqueta to decide whether to show one. Blank text counts as sent.
TFalhaSaida enviaTexto(const QString& texto, const QString& porta)
{
    if (texto.trimmed().isEmpty())
        return TFalhaSaida::Nenhuma;
    if (porta.toUpper() == QLatin1String("GENERIC")) {
        ImprimeGenerico(QStringLiteral("Generic"), texto);
        return TFalhaSaida::Nenhuma;
    }
    if (porta == QLatin1String("TSPRN"))
        return ImprimeLinhasTexto({texto}) ? TFalhaSaida::Nenhuma : TFalhaSaida::Abertura;
    // The text leaves as UTF-8, not in the configured code page that EntregaPortaDados uses for
    // decoding.
    return EscreveSaidaBruta(porta, texto.toUtf8() + QByteArrayLiteral("\r\n"));
}

// Returned, not thrown, because EnviaEtiqueta needs only its message.
Exception erroTexto(const QString& porta)
{
    return Exception(QStringLiteral("Problemas ao abrir conexão com a porta ") + porta +
                     QStringLiteral(" da impressora !"));
}

} // namespace

// Throws for every result other than Nenhuma, including those where the label may have been
// printed. The last parameter has no effect.
void EnviaImpressora(const QString& texto, const QString& porta, bool)
{
    if (enviaTexto(texto, porta) != TFalhaSaida::Nenhuma)
        throw erroTexto(porta);
}

// The user id keeps the users of one machine apart: id 1000 under /tmp gives "/tmp/NORVA-1000/".
// GravaArquivoEtiqueta appends the file name directly and needs the final slash.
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
    // cleanPath removes the final slash; with it, lstat below would follow a symbolic link instead
    // of seeing the link itself.
    const QByteArray caminho = QFile::encodeName(QDir::cleanPath(pasta));
    // A folder that already exists is no error here; the checks below decide whether it may be
    // used.
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST)
        throw Exception(QStringLiteral("Não foi possível criar a pasta de etiquetas \"") + pasta +
                        QStringLiteral("\": ") + QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info
    {
    };
    // lstat does not follow links, so a link to a folder fails the directory test just as an
    // ordinary file does.
    if (::lstat(caminho.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
        throw Exception(QStringLiteral("A pasta de etiquetas \"") + pasta +
                        QStringLiteral("\" não é uma pasta deste usuário!"));
    // 0077 covers all rights of group and others: mode 0755 leaves 0055, so the folder is narrowed
    // to 0700.
    if ((info.st_mode & 0077) != 0 && ::chmod(caminho.constData(), 0700) != 0)
        throw Exception(QStringLiteral("Não foi possível proteger a pasta de etiquetas \"") +
                        pasta + QStringLiteral("\"!"));
    return pasta;
}

// Further names tried after the plain one, which makes twelve attempts in all.
constexpr int kRenomeacoesArquivo = 11;

} // namespace

// Writes the content to a new file and returns its path; the caller has to remove it. For box 12
// the names tried are "etiqueta_12", then the same with the time stamp, then with "_2" up to "_11"
// after the stamp. It throws when no name is free or the write fails.
QString GravaArquivoEtiqueta(const QString& numeroCaixa, const QByteArray& conteudo)
{
    // The box number becomes part of a path: keep it inside the label folder.
    QString caixa = numeroCaixa;
    // Box "A/1" becomes "A_1", so it cannot name a subfolder.
    caixa.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString base = preparaPastaEtiquetas() + QStringLiteral("etiqueta_") + caixa;
    // Taken once before the loop, so later attempts differ only in their counter.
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
            // Only a name already taken is worth another attempt; other errors are reported at
            // once.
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
        // errno is saved here because close may change it.
        const int erro = escrito == conteudo.size() ? 0 : errno;
        // close stands first in the condition, so it runs even after a failed write. An incomplete
        // file is then removed instead of being left in the folder.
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

// Delivers a rendered label in the way its mode asks for. arquivo receives the path used, but that
// file is already gone when the function returns.
TEntrega EnviaEtiqueta(const TEtiquetaRenderizada& etiqueta, QString* arquivo)
{
    switch (etiqueta.modo) {
    case TEtiquetaRenderizada::TModo::Nada:
        return TEntrega::Entregue;
    case TEtiquetaRenderizada::TModo::Direto:
        // Stops at the first text that fails. If the second of three fails, i is 1 and the result
        // is uncertain whatever the step, because the first text is already out; if the first
        // fails, its own step decides.
        for (qsizetype i = 0; i < etiqueta.textos.size(); ++i) {
            const TFalhaSaida falha = enviaTexto(etiqueta.textos[i], etiqueta.porta);
            if (falha == TFalhaSaida::Nenhuma)
                continue;
            if (etiqueta.mensagemNaFalha)
                MensagemPadrao(erroTexto(etiqueta.porta).message(), 20, true);
            // Texts sent before are part of the label already.
            return i > 0 ? TEntrega::Incerta : EntregaDaFalha(falha);
        }
        return TEntrega::Entregue;
    case TEtiquetaRenderizada::TModo::Arquivo:
        break;
    }
    QString nome;
    try {
        nome = GravaArquivoEtiqueta(etiqueta.numeroCaixa, etiqueta.arquivo);
    } catch (const Exception& e) {
        MensagemPadrao(e.message(), 20, true);
        // Nothing was sent yet, so this failure is certain.
        return TEntrega::Falhou;
    }
    if (arquivo)
        *arquivo = nome;
    // Sent from memory; the file is what the plant keeps while the label is on its way.
    const TEntrega entrega = etiqueta.spool ? EntregaSpoolDados(etiqueta.arquivo)
                                            : EntregaPortaDados(etiqueta.arquivo, etiqueta.porta);
    // Removed whatever the outcome, so a failed label has to be rendered or sent again from
    // memory.
    QFile::remove(nome);
    return entrega;
}

// Selects the first queue whose name contains nome, ignoring case, and sends the text to it raw.
// The selection stays in force for the whole process after the call. With no match, the printer
// already selected or the CUPS default is used.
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
    // candidato holds its own copy of the name, so the list can be freed before the printer is
    // used.
    cupsFreeDests(total, destinos);
    const QString atual = ImpressoraAtual();
    if (!atual.isEmpty())
        enviaJob(atual, texto.toUtf8(), "Spooler Document Name", CUPS_FORMAT_RAW);
}

} // namespace norva
