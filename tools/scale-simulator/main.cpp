// norva_scale_simulator: a scale for tests and demonstrations. Prints where it listens
// ("pty /dev/pts/N" or "tcp 127.0.0.1:PORT") on its first output line, then sends frames
// until it is stopped (SIGTERM, SIGINT) or a non-repeating script ends.
#include "SimuladorBalanca.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Shared by the signal handler and the loop in executa, which checks it on every pass.
std::atomic<bool> g_parar{false};

// Only sets the flag, since little else may be done inside a signal handler; the loop ends on its
// own and main goes on to its cleanup.
void paraNoSinal(int)
{
    g_parar = true;
}

// The stream is a parameter because requested help goes to stdout and help after an error to
// stderr.
void imprimeUso(std::FILE* saida, const char* programa)
{
    std::fprintf(saida,
                 "usage: %s (--pty [--link PATH] | --tcp PORT [--bind ADDR])\n"
                 "          [--format generic|sequence|bracket|lider|toledo|libratek|digitron]\n"
                 "          [--decimals 0-6] [--rate FRAMES_PER_SECOND] [--script STEPS] [--once]\n"
                 "          [--noise CHANCE] [--seed N]\n"
                 "       %s --help\n"
                 "STEPS: settle:W:N, oscillate:W:A:N, zero:N joined by commas (default %s)\n"
                 "Prints where it listens (\"pty PATH\" or \"tcp ADDR:PORT\") on its first line.\n",
                 programa, programa, norva::sim::Roteiro::padrao());
}

// Returns the exit code, so that main can report a bad option and leave in one statement.
int uso(const char* programa, const std::string& erro)
{
    std::fprintf(stderr, "%s: %s\n", programa, erro.c_str());
    imprimeUso(stderr, programa);
    return 2;
}

} // namespace

// Reads the options, opens the chosen end, announces it and then sends frames on this same thread.
// Exit codes: 0 for help or a normal end, 1 when the line or the link cannot be made, 2 for bad
// usage.
int main(int argc, char** argv)
{
    using namespace norva::sim;
    SimuladorBalanca::Opcoes opcoes;
    std::string script = Roteiro::padrao();
    std::string endereco = "127.0.0.1";
    std::string link;
    bool pty = false;
    int porta = -1;
    bool repetir = true;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves the loop past it, so it must be called once per
        // option. With no argument left it gives an empty string, which --format and --decimals
        // refuse.
        auto valor = [&]() -> std::string {
            if (i + 1 >= argc)
                return {};
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            imprimeUso(stdout, argv[0]);
            return 0;
        } else if (a == "--pty") {
            pty = true;
        } else if (a == "--tcp") {
            porta = std::atoi(valor().c_str());
        } else if (a == "--bind") {
            endereco = valor();
        } else if (a == "--link") {
            link = valor();
        } else if (a == "--format") {
            if (!formatoDoNome(valor(), &opcoes.formato))
                return uso(argv[0], "unknown format");
        } else if (a == "--decimals") {
            // More places would overflow the frame's count of smallest units.
            const std::string v = valor();
            char* fim = nullptr;
            const long n = std::strtol(v.c_str(), &fim, 10);
            // strtol stops at the first character it cannot use, so "3x" leaves fim on the "x" and
            // is refused.
            if (v.empty() || *fim != '\0' || n < 0 || n > 6)
                return uso(argv[0], "decimals: a number from 0 to 6");
            opcoes.casasDecimais = int(n);
        } else if (a == "--rate") {
            opcoes.frequencia = std::atof(valor().c_str());
        } else if (a == "--script") {
            script = valor();
        } else if (a == "--once") {
            repetir = false;
        } else if (a == "--noise") {
            opcoes.ruido = std::atof(valor().c_str());
        } else if (a == "--seed") {
            opcoes.semente = unsigned(std::strtoul(valor().c_str(), nullptr, 10));
        } else {
            return uso(argv[0], "unknown option " + a);
        }
    }
    // True when both were given or neither. porta starts at -1 so that --tcp 0, any free port,
    // still counts as chosen.
    if (pty == (porta >= 0))
        return uso(argv[0], "choose one of --pty and --tcp");
    // atof gives 0 for text that is no number, so that is refused here as well.
    if (opcoes.frequencia <= 0 || opcoes.frequencia > 100000)
        return uso(argv[0], "rate out of range");
    std::string erro;
    if (!Roteiro::interpreta(script, &opcoes.roteiro, &erro))
        return uso(argv[0], erro);
    // Has to follow interpreta, which replaces the whole script object and with it the repeat
    // setting.
    opcoes.roteiro.setRepetir(repetir);

    SimuladorBalanca simulador(std::move(opcoes));
    if (pty ? !simulador.abrePty(&erro) : !simulador.abreTcp(endereco, porta, &erro)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], erro.c_str());
        return 1;
    }
    if (!link.empty()) {
        // symlink fails if the path exists, for example when a link from an earlier run is still
        // there.
        unlink(link.c_str());
        if (symlink(simulador.caminhoPty().c_str(), link.c_str()) != 0) {
            std::perror("symlink");
            return 1;
        }
    }
    if (pty)
        std::printf("pty %s\n", simulador.caminhoPty().c_str());
    else
        std::printf("tcp %s:%d\n", endereco.c_str(), simulador.portaTcp());
    // The line is printed once the port or terminal is open, and flushed because a pipe would hold
    // it back, so a script can connect as soon as it reads it.
    std::fflush(stdout);

    // With the default action a signal would end the process inside executa, and the link would
    // never be removed below.
    std::signal(SIGTERM, paraNoSinal);
    std::signal(SIGINT, paraNoSinal);
    std::signal(SIGPIPE, SIG_IGN);
    simulador.executa(g_parar);
    if (!link.empty())
        unlink(link.c_str());
    return 0;
}
