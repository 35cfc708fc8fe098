#pragma once

#include "Quadros.h"
#include "Roteiro.h"

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace norva::sim {

// A scale that sends the frames of a weight script at a steady rate, on the master side of
// a pseudo-terminal (the slave is the "serial port") or to every client of a local TCP
// port. Runs on a thread of its own (inicia/para) or on the caller's (executa).
class SimuladorBalanca
{
public:
    struct Opcoes
    {
        Formato formato = Formato::Generico;
        int casasDecimais = -1; // -1: the format's own
        double frequencia = 10; // frames per second
        Roteiro roteiro;
        double ruido = 0; // chance that a frame is corrupted
        unsigned semente = 1;
    };

    explicit SimuladorBalanca(Opcoes opcoes);
    ~SimuladorBalanca();
    SimuladorBalanca(const SimuladorBalanca&) = delete;
    SimuladorBalanca& operator=(const SimuladorBalanca&) = delete;

    // A new pseudo-terminal in raw mode; its slave path in caminhoPty().
    bool abrePty(std::string* erro);
    const std::string& caminhoPty() const { return m_caminhoPty; }
    // Listens on endereco:porta (0: any free port); the port in portaTcp().
    bool abreTcp(const std::string& endereco, int porta, std::string* erro);
    int portaTcp() const { return m_portaTcp; }

    void inicia();
    void para();
    // Sends until parar becomes true or the script ends.
    void executa(const std::atomic<bool>& parar);

    // Frames written so far.
    long quadrosEnviados() const { return m_enviados.load(); }

private:
    std::string proximoQuadro(bool* fim);
    void envia(const std::string& quadro);
    void atende();

    Opcoes m_opcoes;
    std::mt19937 m_aleatorio;
    int m_mestre = -1;
    int m_escravo = -1;
    std::string m_caminhoPty;
    int m_servidor = -1;
    int m_portaTcp = 0;
    std::vector<int> m_clientes;
    std::thread m_thread;
    std::atomic<bool> m_parar{false};
    std::atomic<long> m_enviados{0};
};

} // namespace norva::sim
