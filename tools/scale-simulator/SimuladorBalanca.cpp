/*
 * Plays a weight script as timed frames over a pseudo-terminal, TCP connections or both. One of
 * the open methods comes first, then executa loops on a single thread: proximoQuadro makes a
 * frame, envia writes it, and poll waits for the next due time or for input, which atende handles.
 * The client list and the descriptors have no lock, so the ends must be opened before the loop
 * starts and closed after it has stopped. Only the stop flag and the frame counter are atomic, for
 * use from other threads.
 */
#include "SimuladorBalanca.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace norva::sim {

namespace {

void naoBloqueante(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

std::string erroSistema(const char* onde)
{
    return std::string(onde) + ": " + std::strerror(errno);
}

} // namespace

// The generator is seeded from m_opcoes, not from the moved parameter; this works because m_opcoes
// is declared before m_aleatorio and so is initialised first.
SimuladorBalanca::SimuladorBalanca(Opcoes opcoes)
    : m_opcoes(std::move(opcoes)), m_aleatorio(m_opcoes.semente)
{
    if (m_opcoes.casasDecimais < 0)
        m_opcoes.casasDecimais = casasPadrao(m_opcoes.formato);
}

SimuladorBalanca::~SimuladorBalanca()
{
    // The thread must be joined before its descriptors are closed under it.
    para();
    for (int c : m_clientes)
        close(c);
    for (int fd : {m_servidor, m_escravo, m_mestre}) {
        if (fd >= 0)
            close(fd);
    }
}

bool SimuladorBalanca::abrePty(std::string* erro)
{
    // O_NOCTTY keeps the terminal from becoming the process's controlling terminal. After a
    // failure here or below, what is already open stays in the members for the destructor to
    // close.
    m_mestre = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_mestre < 0 || grantpt(m_mestre) != 0 || unlockpt(m_mestre) != 0) {
        *erro = erroSistema("posix_openpt");
        return false;
    }
    char nome[128];
    if (ptsname_r(m_mestre, nome, sizeof nome) != 0) {
        *erro = erroSistema("ptsname");
        return false;
    }
    m_caminhoPty = nome;
    // Held open so that the line keeps its raw settings and writes never fail while no
    // station listens; the frames wait in the line until one does.
    m_escravo = open(nome, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_escravo < 0) {
        *erro = erroSistema("open pty");
        return false;
    }
    termios t{};
    tcgetattr(m_escravo, &t);
    // Without raw mode the terminal would act on the frame bytes: ETX is 0x03, the usual interrupt
    // character, CR would be translated, and the frames would be echoed back to the master.
    cfmakeraw(&t);
    tcsetattr(m_escravo, TCSANOW, &t);
    // envia and the read loop in atende both rely on this: a full or empty line must return at
    // once instead of stopping the sender.
    naoBloqueante(m_mestre);
    return true;
}

bool SimuladorBalanca::abreTcp(const std::string& endereco, int porta, std::string* erro)
{
    m_servidor = socket(AF_INET, SOCK_STREAM, 0);
    if (m_servidor < 0) {
        *erro = erroSistema("socket");
        return false;
    }
    const int um = 1;
    // Lets a restarted simulator bind the same port while connections of the previous run are
    // still in TIME_WAIT.
    setsockopt(m_servidor, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(porta));
    // Takes numeric IPv4 addresses only; a name such as "localhost" is refused.
    if (inet_pton(AF_INET, endereco.c_str(), &a.sin_addr) != 1) {
        *erro = "bad address " + endereco;
        return false;
    }
    if (bind(m_servidor, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(m_servidor, 8) != 0) {
        *erro = erroSistema("bind");
        return false;
    }
    socklen_t tamanho = sizeof a;
    // With port 0 the system picks the port at bind, so the real one has to be read back.
    getsockname(m_servidor, reinterpret_cast<sockaddr*>(&a), &tamanho);
    m_portaTcp = ntohs(a.sin_port);
    naoBloqueante(m_servidor);
    return true;
}

// Call para before starting again, even if the script has ended: assigning to a thread that is
// still joinable ends the program. The script goes on from where it stood.
void SimuladorBalanca::inicia()
{
    m_parar = false;
    m_thread = std::thread([this] { executa(m_parar); });
}

// Does nothing harmful if no thread was started. It does not stop an executa that runs on the
// caller's thread with another flag.
void SimuladorBalanca::para()
{
    m_parar = true;
    if (m_thread.joinable())
        m_thread.join();
}

std::string SimuladorBalanca::proximoQuadro(bool* fim)
{
    Leitura l;
    *fim = !m_opcoes.roteiro.proxima(&l);
    if (*fim)
        return {};
    std::string quadro = montaQuadro(m_opcoes.formato, l, m_opcoes.casasDecimais);
    std::uniform_real_distribution<double> chance(0, 1);
    // The draws lie in [0, 1), so a noise of 1 spoils each frame. At 0 the generator is not used
    // at all; otherwise the same seed and script repeat the same noise.
    if (m_opcoes.ruido > 0 && chance(m_aleatorio) < m_opcoes.ruido && !quadro.empty()) {
        // Line noise: one byte of the frame replaced, or a burst of garbage in front.
        std::uniform_int_distribution<size_t> posicao(0, quadro.size() - 1);
        std::uniform_int_distribution<int> byte(1, 255);
        if (chance(m_aleatorio) < 0.5) {
            quadro[posicao(m_aleatorio)] = char(byte(m_aleatorio));
        } else {
            // One to six bytes of garbage: a drawn position of 13 gives 13 % 6 + 1 = 2.
            std::string lixo(posicao(m_aleatorio) % 6 + 1, '\0');
            for (char& c : lixo)
                c = char(byte(m_aleatorio));
            quadro = lixo + quadro;
        }
    }
    return quadro;
}

void SimuladorBalanca::envia(const std::string& quadro)
{
    if (m_mestre >= 0) {
        // A full line drops the frame, as a scale on an unread line would.
        (void)!write(m_mestre, quadro.data(), quadro.size());
    }
    for (size_t i = 0; i < m_clientes.size();) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE. A
        // client whose buffer is full stays connected and misses the frame.
        const ssize_t n = send(m_clientes[i], quadro.data(), quadro.size(), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            close(m_clientes[i]);
            // The index stays put after an erase, because the next client has moved into this
            // place.
            m_clientes.erase(m_clientes.begin() + long(i));
        } else {
            ++i;
        }
    }
    ++m_enviados;
}

// New clients, and whatever the other side sends (polled commands), which is read and
// dropped so that nothing fills up.
void SimuladorBalanca::atende()
{
    if (m_servidor >= 0) {
        // Ends when the non-blocking listener has no more waiting connections.
        for (;;) {
            const int c = accept(m_servidor, nullptr, nullptr);
            if (c < 0)
                break;
            naoBloqueante(c);
            m_clientes.push_back(c);
        }
    }
    char descarte[512];
    if (m_mestre >= 0) {
        while (read(m_mestre, descarte, sizeof descarte) > 0) {
        }
    }
    for (size_t i = 0; i < m_clientes.size();) {
        const ssize_t n = recv(m_clientes[i], descarte, sizeof descarte, 0);
        // 0 means that the client closed its side; EAGAIN only means that it sent nothing.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            close(m_clientes[i]);
            m_clientes.erase(m_clientes.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void SimuladorBalanca::executa(const std::atomic<bool>& parar)
{
    using Relogio = std::chrono::steady_clock;
    // A rate of 10 gives 100 ms; a rate that is not positive counts as one frame a second.
    const auto periodo = std::chrono::duration_cast<Relogio::duration>(
        std::chrono::duration<double>(1.0 / (m_opcoes.frequencia > 0 ? m_opcoes.frequencia : 1)));
    auto proximo = Relogio::now();
    while (!parar) {
        const auto agora = Relogio::now();
        if (agora >= proximo) {
            bool fim = false;
            const std::string quadro = proximoQuadro(&fim);
            if (fim)
                return;
            envia(quadro);
            // Counting from the due time and not from now keeps the rate from drifting. After a
            // long delay the missed frames are skipped, not sent in a burst: due at 0 and run at
            // 250 ms with a 100 ms period, the next is due at 350.
            proximo += periodo;
            if (proximo < agora)
                proximo = agora + periodo;
        }
        std::vector<pollfd> fds;
        if (m_servidor >= 0)
            fds.push_back({m_servidor, POLLIN, 0});
        if (m_mestre >= 0)
            fds.push_back({m_mestre, POLLIN, 0});
        for (int c : m_clientes)
            fds.push_back({c, POLLIN, 0});
        const auto espera =
            std::chrono::duration_cast<std::chrono::milliseconds>(proximo - Relogio::now());
        // Short slices, so that a stop request is seen quickly.
        const int ms = int(std::max<long long>(0, std::min<long long>(espera.count(), 50)));
        // On a timeout or an interrupted poll the loop just goes round and looks at the stop flag
        // again.
        if (poll(fds.data(), fds.size(), ms) > 0)
            atende();
    }
}

} // namespace norva::sim
