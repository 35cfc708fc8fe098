/*
 * Draws a ZPL job as one image per label and gathers warnings instead of failing. A scanner splits
 * the job into commands that fill the current field; at ^FS the field becomes a piece holding its
 * own drawing function, and the end of the label paints the pieces in order on an image of the
 * final size. Barcodes are encoded by Zint and also listed with their data, GS1 ones after a check
 * of their elements. Label size, home, default font and bar settings carry over from label to
 * label, while pieces and field start anew at ^XA. A job without ^XA is drawn as lines of text.
 */
#include "PreviewZpl.h"

#include "CodePage.h"
#include "CodigoZint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <zint.h>

namespace norva {

namespace {

// Escape character of an ^FH that names none.
constexpr char Hex = '_';
// Largest module, in dots, accepted from ^BY and ^BX.
constexpr int MaiorModulo = 100;
// Bounds that keep a job of garbage from taking all memory.
constexpr int MaisRotulos = 10;
constexpr qsizetype MaisColunas = 250;
constexpr qsizetype MaisLinhas = 500;

// One thing drawn on the label, kept until the label's size is known (^PW and ^LL may
// come after the fields).
struct Peca
{
    // Bounding box on the label in dots, after rotation; fimRotulo tests it against the label's
    // edges and a barcode reports it as its area.
    QRectF area;
    QString descricao;
    // Must own what it draws with: the field it came from has been reset by the time it runs.
    std::function<void(QPainter&)> desenha;
};

// Height and width in dots. A width of zero makes fonteDe derive one from the height.
struct Fonte
{
    char nome = 'A';
    int altura = 9;
    int largura = 5;
};

// The width to height ratio of the printers' bitmap fonts, for a height given alone.
double proporcao(char nome)
{
    // campoTexto divides by this ratio, so no case may return zero. Fonts not listed, such as 0,
    // count as wide as they are high.
    switch (nome) {
    case 'A':
        return 5.0 / 9;
    case 'B':
        return 7.0 / 11;
    case 'C':
    case 'D':
        return 10.0 / 18;
    case 'E':
        return 15.0 / 28;
    case 'F':
        return 13.0 / 26;
    case 'G':
        return 40.0 / 60;
    case 'H':
        return 13.0 / 21;
    default:
        return 1.0;
    }
}

QFont fonteSans(int altura)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStretch(QFont::Condensed);
    // A pixel size must be above zero, and a barcode without a caption asks for height 0.
    f.setPixelSize(std::max(1, altura));
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// The field being built between ^FO/^FT and ^FS.
struct Campo
{
    enum class Tipo
    {
        Texto,
        Caixa,
        Circulo,
        Diagonal,
        Codigo,
    };
    Tipo tipo = Tipo::Texto;
    QPointF origem;
    bool tipografica = false; // ^FT: the origin is the baseline (text) or bottom (barcode)
    Fonte fonte;
    char orientacao = 'N';
    int blocoLargura = 0, blocoLinhas = 1, blocoEspaco = 0;
    char blocoAlinha = 'L';
    bool bloco = false;
    bool reverso = false;
    // Escape character set by ^FH; 0 means that the data holds no escapes.
    char hex = 0;
    // Empty for a text field; otherwise its first letter, G or B, chooses the drawing method in
    // fimCampo.
    QByteArray comando; // the graphic or barcode command
    QList<QByteArray> parametros;
    QByteArray dados;
};

// Holds the state of one job. executa returns the gathered result without resetting it, so each
// job needs an object of its own.
class Renderizador
{
public:
    explicit Renderizador(int dpi) : m_dpi(dpi) {}

    TPreview executa(const QByteArray& job)
    {
        qsizetype i = 0;
        bool foraAvisado = false;
        while (i < job.size()) {
            const char c = job[i];
            // A prefix that is the job's last byte has no command letter and is treated as
            // ordinary text.
            if ((c == '^' || c == '~') && i + 1 < job.size()) {
                i = comando(job, i);
                continue;
            }
            // comando consumes everything up to the next prefix, so only bytes before the first
            // command or a lone prefix at the end get here. The flag limits the warning to one per
            // job.
            if (!m_dentro && !QChar(QLatin1Char(c)).isSpace() && !foraAvisado) {
                aviso(QStringLiteral("text outside ^XA...^XZ ignored"));
                foraAvisado = true;
            }
            ++i;
        }
        // A job cut off before ^XZ still shows the label it had begun.
        if (m_dentro) {
            aviso(QStringLiteral("^XZ missing at the end"));
            fimRotulo();
        }
        return m_resultado;
    }

private:
    // Reads one command starting at i and returns where the next one starts, or the job's size.
    // Since it moves at least two bytes on, the loop in executa always ends.
    qsizetype comando(const QByteArray& job, qsizetype i)
    {
        const char prefixo = job[i];
        QByteArray nome(1, char(std::toupper(uchar(job[i + 1]))));
        qsizetype inicio = i + 2;
        char fonte = 0;
        // Names have two letters, except ^A, whose second character is the font: "^A0N,30" gives
        // the name A, the font 0 and the parameters "N,30".
        if (inicio < job.size() && (nome != "A" || prefixo == '~')) {
            nome += char(std::toupper(uchar(job[inicio])));
            ++inicio;
        } else if (inicio < job.size()) {
            fonte = char(std::toupper(uchar(job[inicio])));
            ++inicio;
        }
        // Inside field data a tilde is an ordinary character and only a caret ends the data;
        // elsewhere both prefixes end the parameters.
        const bool dados = prefixo == '^' && (nome == "FD" || nome == "FV");
        qsizetype fim = inicio;
        while (fim < job.size() && job[fim] != '^' && (dados || job[fim] != '~'))
            ++fim;
        QByteArray p = job.mid(inicio, fim - inicio);
        // Line ends are dropped from parameters and data alike, so a job wrapped over several
        // lines reads like one written in a single line.
        p.replace('\r', "").replace('\n', "");
        if (prefixo == '~')
            desconhecido(QByteArray(1, prefixo) + nome);
        else
            executa(nome, fonte, p);
        return fim;
    }

    // Applies one command. Most only change the state of the label or field; drawing happens in
    // fimCampo, and the image is made in fimRotulo.
    void executa(const QByteArray& nome, char fonte, const QByteArray& p)
    {
        const QList<QByteArray> v = p.split(',');
        if (nome == "XA") {
            // An ^XA inside an open label closes that label first, so its fields are not lost.
            if (m_dentro)
                fimRotulo();
            // Past the limit m_dentro stays false, and m_cortado keeps the skipped labels'
            // commands from each giving a warning.
            if (m_resultado.rotulos.size() == MaisRotulos) {
                if (!m_cortado)
                    aviso(QStringLiteral("only the first %1 labels are drawn").arg(MaisRotulos));
                m_cortado = true;
                return;
            }
            m_dentro = true;
            m_rotulo = TRotuloPreview();
            m_pecas.clear();
            novoCampo();
            return;
        }
        if (!m_dentro) {
            if (m_cortado)
                return;
            aviso(QStringLiteral("^%1 outside ^XA...^XZ ignored").arg(QLatin1String(nome)));
            return;
        }
        if (nome == "XZ") {
            fimRotulo();
        } else if (nome == "FX") {
        } else if (nome == "LH") {
            // Added to the origin of each ^FO or ^FT read from now on; a field already placed
            // stays where it is.
            m_inicio = QPoint(numero(v, 0, 0), numero(v, 1, 0));
        } else if (nome == "LL") {
            // At most 12 inches long, and for ^PW 8.5 inches wide: 2436 and 1725 dots at 203 dpi.
            // A missing number keeps the present size.
            m_altura = limite(QStringLiteral("^LL"), numero(v, 0, m_altura), 12 * m_dpi);
        } else if (nome == "PW") {
            m_largura = limite(QStringLiteral("^PW"), numero(v, 0, m_largura), 17 * m_dpi / 2);
        } else if (nome == "PQ") {
            m_rotulo.quantidade = std::max(1, numero(v, 0, 1));
        } else if (nome == "CI") {
            // Only 28 selects UTF-8; with another number texto() decodes as Windows-1252. The
            // choice holds for later labels too.
            m_utf8 = numero(v, 0, 0) == 28;
        } else if (nome == "CF") {
            m_fontePadrao = fonteDe(v, 0, m_fontePadrao, true);
            // The field being built takes the new default as well, since novoCampo copied the old
            // one into it before this command came.
            m_campo.fonte = m_fontePadrao;
        } else if (nome == "A") {
            // Width 0 makes fonteDe work it out from the height unless the command gives one; a
            // missing height keeps the field's present one.
            m_campo.fonte = fonteDe(v, 1, Fonte{fonte, m_campo.fonte.altura, 0}, false);
            m_campo.orientacao = orientacao(v, 0);
        } else if (nome == "BY") {
            // The lower bound keeps a zero or negative number from giving bars without size.
            m_modulo = std::clamp(numero(v, 0, m_modulo), 1, MaiorModulo);
            m_alturaCodigo = std::clamp(numero(v, 2, m_alturaCodigo), 1, 12 * m_dpi);
        } else if (nome == "FO" || nome == "FT") {
            m_campo.origem =
                QPointF(m_inicio.x() + numero(v, 0, 0), m_inicio.y() + numero(v, 1, 0));
            m_campo.tipografica = nome == "FT";
        } else if (nome == "FB") {
            m_campo.bloco = true;
            m_campo.blocoLargura = numero(v, 0, 0);
            m_campo.blocoLinhas = std::max(1, numero(v, 1, 1));
            m_campo.blocoEspaco = numero(v, 2, 0);
            m_campo.blocoAlinha = letra(v, 3, 'L');
        } else if (nome == "FR") {
            m_campo.reverso = true;
        } else if (nome == "FH") {
            m_campo.hex = v.value(0).isEmpty() ? Hex : v[0][0];
        } else if (nome == "FD" || nome == "FV") {
            // Takes p and not the split list, because commas belong to the data. Several ^FD in
            // one field are joined.
            m_campo.dados += p;
        } else if (nome == "FS") {
            fimCampo();
        } else if (nome == "GB" || nome == "GC" || nome == "GD" || nome == "BC" || nome == "BE" ||
                   nome == "B2" || nome == "BQ" || nome == "BX") {
            // Only remembered here, since the data comes later; a second such command in the same
            // field replaces the first.
            m_campo.comando = nome;
            m_campo.parametros = v;
            // Barcodes carry the orientation as first parameter, whereas a graphic has its width
            // or diameter there.
            if (nome.startsWith('B'))
                m_campo.orientacao = orientacao(v, 0);
        } else {
            desconhecido('^' + nome);
        }
    }

    // A label larger than any printer's, which would only exhaust memory, is drawn cut.
    int limite(const QString& comando, int valor, int maximo)
    {
        // Values below 1 are raised silently, so that the image always has a size.
        if (valor <= maximo)
            return std::max(1, valor);
        aviso(QStringLiteral("%1 %2 is larger than a label can be, drawn as %3")
                  .arg(comando)
                  .arg(valor)
                  .arg(maximo));
        return maximo;
    }

    void desconhecido(const QByteArray& nome)
    {
        // Each unknown command is reported once per job, however often it comes.
        if (!m_desconhecidos.contains(nome)) {
            m_desconhecidos << nome;
            aviso(QStringLiteral("%1 not understood, ignored").arg(QLatin1String(nome)));
        }
    }

    void aviso(const QString& texto)
    {
        // The open label is not yet in rotulos, hence the + 1. Only a warning given before the
        // first ^XA goes without a number.
        const QString com =
            m_resultado.rotulos.isEmpty() && !m_dentro
                ? texto
                : QStringLiteral("label %1: %2").arg(m_resultado.rotulos.size() + 1).arg(texto);
        m_resultado.avisos << com;
    }

    // Gives padrao when the parameter is missing, blank or not a whole number: value() returns an
    // empty array past the end of the list, and toInt refuses that.
    static int numero(const QList<QByteArray>& v, int i, int padrao)
    {
        bool ok = false;
        const int n = v.value(i).trimmed().toInt(&ok);
        return ok ? n : padrao;
    }

    static char letra(const QList<QByteArray>& v, int i, char padrao)
    {
        const QByteArray s = v.value(i).trimmed().toUpper();
        return s.isEmpty() ? padrao : s[0];
    }

    static char orientacao(const QList<QByteArray>& v, int i)
    {
        const char o = letra(v, i, 'N');
        return QByteArray("NRIB").contains(o) ? o : 'N';
    }

    // ^CF f,h,w and ^Af o,h,w: a height alone keeps the font's proportion.
    static Fonte fonteDe(const QList<QByteArray>& v, int i, Fonte base, bool comNome)
    {
        if (comNome && !v.value(0).trimmed().isEmpty())
            base.nome = char(std::toupper(uchar(v[0].trimmed()[0])));
        const int j = comNome ? 1 : i;
        const int altura = numero(v, j, 0);
        const int largura = numero(v, j + 1, 0);
        if (altura > 0)
            base.altura = altura;
        // A given width wins. Otherwise a new height, or a base without a width, derives it:
        // ^CFA,18 gives 18 * 5/9, so 10. With neither number the base keeps its size.
        if (largura > 0)
            base.largura = largura;
        else if (altura > 0 || base.largura <= 0)
            base.largura = int(base.altura * proporcao(base.nome) + 0.5);
        return base;
    }

    // Runs at ^XA and after each field, which is why ^A, ^FB, ^FR and ^FH last for one field only.
    void novoCampo()
    {
        m_campo = Campo();
        m_campo.fonte = m_fontePadrao;
        m_campo.origem = m_inicio;
    }

    // The field's bytes after ^FH escapes.
    QByteArray bytesCampo() const
    {
        if (!m_campo.hex)
            return m_campo.dados;
        QByteArray s;
        const QByteArray& d = m_campo.dados;
        for (qsizetype i = 0; i < d.size(); ++i) {
            bool ok = false;
            // An escape needs two hexadecimal digits after the character; with fewer left, or
            // other characters, ok stays false and the text is kept as written. "_C3_A7" becomes
            // the two bytes C3 A7, a "ç" in UTF-8.
            const int b = i + 2 < d.size() ? d.mid(i + 1, 2).toInt(&ok, 16) : 0;
            if (d[i] == m_campo.hex && ok) {
                s += char(b);
                i += 2;
            } else {
                s += d[i];
            }
        }
        return s;
    }

    QString texto(const QByteArray& bytes) const
    {
        return m_utf8 ? QString::fromUtf8(bytes) : CodePage::windows1252().decode(bytes);
    }

    // Places a field of the given size drawn from (0,0) at its origin and orientation.
    QTransform colocacao(QSizeF tamanho, qreal acimaDaBase) const
    {
        QPointF o = m_campo.origem;
        // Raises the baseline or bottom given by ^FT to the top edge from which the field is
        // drawn.
        if (m_campo.tipografica)
            o.ry() -= acimaDaBase;
        QTransform t;
        // Turning about (0,0) moves the box to negative coordinates, and the shift brings its top
        // left corner back to the origin. A 200 x 50 field turned by R spans -50 to 0 across, so
        // it moves right by its height, 50.
        switch (m_campo.orientacao) {
        case 'R':
            t.translate(o.x() + tamanho.height(), o.y()).rotate(90);
            break;
        case 'I':
            t.translate(o.x() + tamanho.width(), o.y() + tamanho.height()).rotate(180);
            break;
        case 'B':
            t.translate(o.x(), o.y() + tamanho.width()).rotate(270);
            break;
        default:
            t.translate(o.x(), o.y());
        }
        return t;
    }

    // Queues the field for painting. desenha works as if the field were upright at (0,0) with the
    // given size; placing, turning and reversing are added here.
    void poe(QSizeF tamanho, qreal acimaDaBase, const QString& descricao,
             std::function<void(QPainter&)> desenha)
    {
        const QTransform t = colocacao(tamanho, acimaDaBase);
        const bool reverso = m_campo.reverso;
        // t and reverso are captured as copies because novoCampo resets the field before the piece
        // is painted.
        m_pecas.push_back(Peca{t.mapRect(QRectF(QPointF(), tamanho)), descricao,
                               [t, reverso, desenha = std::move(desenha)](QPainter& p) {
                                   // Save and restore keep this field's transform and XOR mode
                                   // from reaching the next piece.
                                   p.save();
                                   p.setTransform(t);
                                   if (reverso)
                                       p.setCompositionMode(
                                           QPainter::RasterOp_SourceXorDestination);
                                   desenha(p);
                                   p.restore();
                               }});
    }

    // Black on a normal field; white, which flips what lies below, on a reversed one.
    QColor cor(char letra) const
    {
        // A white figure on a reversed field becomes black, which leaves the pixels below as they
        // are under XOR.
        return (letra == 'W') != m_campo.reverso ? Qt::white : Qt::black;
    }

    void fimCampo()
    {
        switch (m_campo.comando.isEmpty() ? 'T' : m_campo.comando[0]) {
        case 'T':
            campoTexto();
            break;
        case 'G':
            grafico();
            break;
        case 'B':
            codigo();
            break;
        }
        // Reached also when the field drew nothing, so that a refused barcode or an empty text
        // leaves no settings behind.
        novoCampo();
    }

    void campoTexto()
    {
        const QString s = texto(bytesCampo());
        // Also the case of an ^FS with no data before it.
        if (s.isEmpty())
            return;
        // No printer font is taller than a few inches; larger figures are typing errors.
        Fonte fonte = m_campo.fonte;
        fonte.altura = std::clamp(fonte.altura, 1, 4 * m_dpi);
        fonte.largura = std::clamp(fonte.largura, 1, 4 * m_dpi);
        const QFont f = fonteSans(fonte.altura);
        const QFontMetricsF fm(f);
        // Each font at its own proportion is the condensed face unstretched.
        const qreal escala = qreal(fonte.largura) / (fonte.altura * proporcao(fonte.nome));
        // Line pitch in a block: the font height plus the extra dots from ^FB.
        const qreal alturaLinha = fonte.altura + m_campo.blocoEspaco;
        QStringList linhas;
        qreal largura = 0;
        if (!m_campo.bloco) {
            linhas << s;
            largura = fm.horizontalAdvance(s) * escala;
        } else {
            largura = m_campo.blocoLargura;
            // In ^FB data a backslash and ampersand force a new line.
            for (const QString& paragrafo : s.split(QStringLiteral("\\&"))) {
                QString linha;
                for (const QString& palavra : paragrafo.split(QLatin1Char(' '))) {
                    const QString junta =
                        linha.isEmpty() ? palavra : linha + QLatin1Char(' ') + palavra;
                    // Breaks at spaces only. A word wider than the block meets an empty linha and
                    // so gets a line of its own, unbroken.
                    if (!linha.isEmpty() && fm.horizontalAdvance(junta) * escala > largura) {
                        linhas << linha;
                        linha = palavra;
                    } else {
                        linha = junta;
                    }
                }
                // Pushed even when empty, so that two forced breaks in a row leave a blank line.
                linhas << linha;
            }
            // Lines past the block's count are dropped, and the warning gives the number the text
            // would need.
            if (linhas.size() > m_campo.blocoLinhas) {
                aviso(QStringLiteral("\"%1\" needs %2 lines, the field block has %3")
                          .arg(s)
                          .arg(linhas.size())
                          .arg(m_campo.blocoLinhas));
                linhas = linhas.mid(0, m_campo.blocoLinhas);
            }
        }
        const qreal altura = alturaLinha * qreal(linhas.size() - 1) + fonte.altura;
        // The baseline lies at the font's ascent, scaled so that its full line height fills the
        // field's height. The lower bound of 1 avoids a division by zero.
        const qreal base = fm.ascent() * fonte.altura / std::max(1.0, fm.height());
        const char alinha = m_campo.bloco ? m_campo.blocoAlinha : 'L';
        const QColor c = cor('B');
        // In a block the width is the block's and not the text's, so centring and right alignment
        // work within it. Letters other than C and R start at the left.
        poe(QSizeF(std::max<qreal>(largura, 1), altura), base, s,
            [f, fm, linhas, escala, alturaLinha, base, largura, alinha, c](QPainter& p) {
                p.setFont(f);
                p.setPen(c);
                for (qsizetype i = 0; i < linhas.size(); ++i) {
                    const qreal w = fm.horizontalAdvance(linhas[i]) * escala;
                    const qreal x = alinha == 'C'   ? (largura - w) / 2
                                    : alinha == 'R' ? largura - w
                                                    : 0;
                    p.save();
                    // Moves before scaling, so that x and the baseline stay in dots and only the
                    // glyphs are stretched.
                    p.translate(x, base + alturaLinha * qreal(i));
                    p.scale(escala, 1);
                    p.drawText(QPointF(), linhas[i]);
                    p.restore();
                }
            });
    }

    void grafico()
    {
        const QList<QByteArray>& v = m_campo.parametros;
        const QByteArray& nome = m_campo.comando;
        // ^GC has diameter, thickness and colour; the others have width and height first, which
        // shifts thickness and colour by one place.
        const int espessura = std::max(1, numero(v, nome == "GC" ? 1 : 2, 1));
        const QColor c = cor(letra(v, nome == "GC" ? 2 : 3, 'B'));
        QPainterPath forma;
        QSizeF tamanho;
        if (nome == "GC") {
            const int d = std::max(3, numero(v, 0, 3));
            tamanho = QSizeF(d, d);
            forma.addEllipse(QRectF(0, 0, d, d));
            // A second outline inside the first makes the hole: diameter 100 and thickness 10
            // leave one of 80. Once the line reaches the centre there is no hole and the circle is
            // solid.
            if (2 * espessura < d)
                forma.addEllipse(
                    QRectF(espessura, espessura, d - 2 * espessura, d - 2 * espessura));
        } else {
            // A side is never smaller than the line thickness, which is how "^GB400,0,3" becomes a
            // rule of 400 x 3 dots.
            const int w = std::max(espessura, numero(v, 0, 1));
            const int h = std::max(espessura, numero(v, 1, 1));
            tamanho = QSizeF(w, h);
            if (nome == "GB") {
                // Rounding runs from 0 to 8, where 8 is half the shorter side: 4 on a 200 x 80 box
                // gives 4/8 * 80/2 = 20 dots.
                const qreal raio = std::clamp(numero(v, 4, 0), 0, 8) / 8.0 * std::min(w, h) / 2;
                forma.addRoundedRect(QRectF(0, 0, w, h), raio, raio);
                if (2 * espessura < w && 2 * espessura < h)
                    forma.addRoundedRect(
                        QRectF(espessura, espessura, w - 2 * espessura, h - 2 * espessura), raio,
                        raio);
            } else if (letra(v, 4, 'R') == 'L') {
                // A band as wide as the thickness, measured horizontally: L falls from the top
                // left to the bottom right, anything else rises from the bottom left.
                forma.addPolygon(QPolygonF({QPointF(0, 0), QPointF(espessura, 0), QPointF(w, h),
                                            QPointF(w - espessura, h)}));
            } else {
                forma.addPolygon(QPolygonF({QPointF(0, h), QPointF(espessura, h), QPointF(w, 0),
                                            QPointF(w - espessura, 0)}));
            }
        }
        // With odd-even filling the inner outline is left open; it would otherwise be painted
        // over.
        forma.setFillRule(Qt::OddEvenFill);
        // The full height is passed as the distance above the base because ^FT places a graphic by
        // its bottom edge.
        poe(tamanho, tamanho.height(), QStringLiteral("^%1").arg(QLatin1String(nome)),
            [forma, c](QPainter& p) { p.fillPath(forma, c); });
    }

    // ^BC's data after its invocation codes; fnc1 tells whether it began with FNC1.
    QByteArray dadosCode128(const QByteArray& d, bool& fnc1)
    {
        QByteArray s;
        fnc1 = false;
        for (qsizetype i = 0; i < d.size(); ++i) {
            // A ">" at the very end starts no code and is kept as data.
            if (d[i] != '>' || i + 1 == d.size()) {
                s += d[i];
                continue;
            }
            // An FNC1 counts as leading while no data has been read: ">;>8010789..." sets fnc1,
            // because the start code ">;" adds nothing. Later ones become GS. Start and subset
            // codes are dropped, since Zint picks the subsets itself, and an unknown pair stays as
            // written.
            const char c = d[++i];
            if (c == '<')
                s += '>';
            else if (c == '0')
                s += '^';
            else if (c == '=')
                s += '~';
            else if (c == '8' && s.isEmpty())
                fnc1 = true;
            else if (c == '8')
                s += char(TGs1::GS);
            else if (!QByteArray("5679:;").contains(c))
                s += '>', s += c;
        }
        return s;
    }

    // Works in three steps: the command decides symbology, options and data, Zint encodes them,
    // and the result is queued for painting and listed on the label. A refused symbol is only
    // reported, neither drawn nor listed.
    void codigo()
    {
        const QList<QByteArray>& v = m_campo.parametros;
        const QByteArray& nome = m_campo.comando;
        QByteArray bytes = bytesCampo();
        TCodigoPreview cp;
        int simbologia = 0, modo = DATA_MODE, opcao1 = -1, opcao2 = 0;
        bool matricial = false;
        int modulo = m_modulo;
        if (nome == "BC") {
            bool fnc1 = false;
            const char modoZpl = letra(v, 5, 'N');
            // Mode D with parentheses reads the AIs as written; cp.dados then holds the element
            // string without them.
            if (modoZpl == 'D' && bytes.contains('(')) {
                QStringList problemas;
                cp.elementos = TGs1::separaParenteses(texto(bytes), &problemas);
                cp.dados = TGs1::cadeia(cp.elementos);
                lint(cp, problemas);
            } else {
                const QByteArray d = dadosCode128(bytes, fnc1);
                // Without parentheses the AIs must be found through the table, which is done when
                // the data starts with FNC1 or the mode is D.
                if (fnc1 || modoZpl == 'D') {
                    QStringList problemas;
                    cp.dados = texto(d);
                    cp.elementos = TGs1::separa(cp.dados, &problemas);
                    lint(cp, problemas);
                } else {
                    // A plain Code 128 is encoded without its inner separators, so they are also
                    // removed from cp.dados.
                    if (d.contains(char(TGs1::GS)))
                        aviso(QStringLiteral("FNC1 inside a Code 128 that does not begin with "
                                             "it is not drawn"));
                    cp.dados = texto(QByteArray(d).replace(char(TGs1::GS), ""));
                }
            }
            // A mode D field in which no element was found falls back to plain Code 128.
            if (!cp.elementos.isEmpty()) {
                cp.simbologia = QStringLiteral("GS1-128");
                simbologia = BARCODE_GS1_128;
                // Unchecked, so that a faulty element string still shows; the lint reports it.
                modo = GS1_MODE | GS1PARENS_MODE | GS1NOCHECK_MODE;
            } else {
                cp.simbologia = QStringLiteral("Code128");
                simbologia = BARCODE_CODE128;
            }
        } else if (nome == "BE") {
            cp.simbologia = QStringLiteral("EAN-13");
            simbologia = BARCODE_EANX;
            cp.dados = texto(bytes);
        } else if (nome == "B2") {
            cp.simbologia = QStringLiteral("ITF");
            simbologia = BARCODE_C25INTER;
            // For this symbology Zint reads option 2 as a request to append a check digit.
            opcao2 = letra(v, 4, 'N') == 'Y' ? 1 : 0;
            cp.dados = texto(bytes);
        } else if (nome == "BQ") {
            cp.simbologia = QStringLiteral("QRCode");
            simbologia = BARCODE_QRCODE;
            matricial = true;
            // QR codes take their cell size from their own third parameter and not from ^BY.
            modulo = std::clamp(numero(v, 2, m_dpi <= 150 ? 1 : m_dpi <= 200 ? 2 : 3), 1, 100);
            // "QA,data": error correction, input mode, then the data.
            const qsizetype virgula = bytes.indexOf(',');
            const char correcao = bytes.isEmpty() ? 0 : char(std::toupper(uchar(bytes[0])));
            if (virgula == 2 && QByteArray("HQML").contains(correcao)) {
                // Zint numbers the levels 1 to 4 from L to H, so Q becomes 3.
                opcao1 = QByteArray("LMQH").indexOf(correcao) + 1;
                qsizetype inicio = 3;
                // Manual mode puts a character mode letter before the data, and B adds a
                // four-digit count: "QM,B0005hello" starts at 3 + 5 = 8, leaving "hello".
                if (std::toupper(uchar(bytes[1])) == 'M' && bytes.size() > 3)
                    inicio += std::toupper(uchar(bytes[3])) == 'B' ? 5 : 1;
                bytes = bytes.mid(inicio);
            } else {
                aviso(QStringLiteral("^BQ data should begin with its error correction and "
                                     "input mode, as \"QA,\""));
            }
            cp.dados = texto(bytes);
        } else {
            cp.simbologia = QStringLiteral("DataMatrix");
            simbologia = BARCODE_DATAMATRIX;
            matricial = true;
            // ^BX gives its module size as second parameter and falls back to that of ^BY.
            modulo = std::clamp(numero(v, 1, m_modulo), 1, MaiorModulo);
            cp.dados = texto(bytes);
        }
        // The printer encodes characters, whatever the field's code page was.
        const QByteArray entrada = !cp.elementos.isEmpty() ? TGs1::legivel(cp.elementos).toLatin1()
                                   : matricial             ? cp.dados.toUtf8()
                                                           : cp.dados.toLatin1();
        // Goes with the UTF-8 input chosen above for matrix codes; plain linear codes stay in
        // DATA_MODE with Latin-1 bytes.
        if (matricial)
            modo = UNICODE_MODE;
        // Shared because std::function needs captures that can be copied and TCodigoZint cannot
        // be. The piece thus keeps the symbol alive until the label is painted.
        auto z = std::make_shared<TCodigoZint>();
        if (!z->codifica(simbologia, modo, entrada, opcao1, opcao2)) {
            aviso(QStringLiteral("%1 \"%2\" not drawn: %3")
                      .arg(cp.simbologia, cp.dados, z->mensagem()));
            return;
        }
        // Zint accepted the data with a warning, so the symbol is drawn all the same.
        if (!z->mensagem().isEmpty())
            aviso(QStringLiteral("%1 \"%2\": %3").arg(cp.simbologia, cp.dados, z->mensagem()));
        const int alturaBarras =
            matricial ? 0 : std::clamp(numero(v, 1, m_alturaCodigo), 1, 12 * m_dpi);
        const bool legenda = !matricial && letra(v, 2, 'Y') == 'Y';
        const bool legendaAcima = letra(v, 3, 'N') == 'Y';
        // Ten modules high within 12 to 40 dots: module 2 gives 20, module 5 gives 40. The zero
        // for matrix codes also keeps topo at 0, whatever their parameters hold in these places.
        const int alturaLegenda = legenda ? std::clamp(10 * modulo, 12, 40) : 0;
        const qreal largura = qreal(z->colunas()) * modulo;
        const qreal alturaSimbolo = matricial ? qreal(z->linhas()) * modulo : alturaBarras;
        const qreal topo = legendaAcima ? alturaLegenda : 0;
        const QString legendaTexto = z->texto();
        const QFont f = fonteSans(alturaLegenda);
        const QColor c = cor('B');
        const int linhaAltura = matricial ? modulo : alturaBarras;
        // The base is the lower edge of the bars: with ^FT a caption below them hangs under the
        // origin, while one above raises the top further.
        poe(QSizeF(largura, alturaSimbolo + alturaLegenda), alturaSimbolo + topo, cp.dados,
            [z, modulo, linhaAltura, topo, alturaSimbolo, legenda, legendaAcima, alturaLegenda,
             legendaTexto, f, c, largura, linhas = matricial ? z->linhas() : 1](QPainter& p) {
                // A linear code is drawn from row 0 alone, stretched to the bar height; a matrix
                // code has one square module per row.
                for (int l = 0; l < linhas; ++l) {
                    for (int col = 0; col < z->colunas();) {
                        if (!z->modulo(l, col)) {
                            ++col;
                            continue;
                        }
                        // Joins neighbouring dark modules into one rectangle, so that a bar is
                        // filled in one go.
                        int fim = col;
                        while (fim < z->colunas() && z->modulo(l, fim))
                            ++fim;
                        p.fillRect(QRectF(col * modulo, topo + l * linhaAltura,
                                          (fim - col) * modulo, linhaAltura),
                                   c);
                        col = fim;
                    }
                }
                if (legenda) {
                    p.setFont(f);
                    p.setPen(c);
                    const qreal y = legendaAcima ? 0 : topo + alturaSimbolo;
                    p.drawText(QRectF(0, y, largura, alturaLegenda),
                               Qt::AlignHCenter | Qt::AlignVCenter, legendaTexto);
                }
            });
        // Reads the piece that poe has just added, so no other piece may be queued in between. The
        // area is the turned one and includes the caption.
        cp.area = m_pecas.back().area.toAlignedRect();
        m_rotulo.codigos << cp;
    }

    // Reports what reading found first and then what verifica finds, each with the readable
    // element string so that the label's barcode can be recognised.
    void lint(const TCodigoPreview& cp, QStringList problemas)
    {
        problemas += TGs1::verifica(cp.elementos);
        for (const QString& p : problemas)
            aviso(QStringLiteral("GS1-128 %1: %2").arg(TGs1::legivel(cp.elementos), p));
    }

    void fimRotulo()
    {
        // A last field without ^FS is still drawn. This comes before m_dentro is cleared, so that
        // its warnings carry the label's number.
        if (!m_campo.dados.isEmpty() || !m_campo.comando.isEmpty())
            fimCampo();
        m_dentro = false;
        // The size is read only now, since ^PW and ^LL count wherever they stand in the label.
        QImage imagem(std::max(1, m_largura), std::max(1, m_altura), QImage::Format_RGB32);
        imagem.fill(Qt::white);
        const QRectF rotulo(imagem.rect());
        QPainter p(&imagem);
        // The order of the fields matters: a reversed piece flips what the earlier ones have
        // painted.
        for (const Peca& peca : m_pecas) {
            // A field that is only partly outside is reported too; it is still painted and cut at
            // the edge. The number is written here because aviso would leave it out for the first
            // label, m_dentro being false by now.
            if (!rotulo.contains(peca.area))
                m_resultado.avisos
                    << QStringLiteral("label %1: field outside the label at %2,%3: %4")
                           .arg(m_resultado.rotulos.size() + 1)
                           .arg(peca.area.x())
                           .arg(peca.area.y())
                           .arg(peca.descricao);
            peca.desenha(p);
        }
        p.end();
        m_rotulo.imagem = imagem;
        // Raises the count behind the label numbers, so later warnings belong to the next label.
        m_resultado.rotulos << m_rotulo;
        m_pecas.clear();
    }

    // Must stay declared before m_largura and m_altura, whose initial values are computed from it
    // in declaration order.
    int m_dpi;
    TPreview m_resultado;
    TRotuloPreview m_rotulo;
    std::vector<Peca> m_pecas;
    Campo m_campo;
    bool m_dentro = false;
    bool m_utf8 = false;
    // Set once the label limit is reached; the commands of the skipped labels are then ignored
    // without a word.
    bool m_cortado = false;
    QPoint m_inicio;
    // Labels count as 4 x 6 inches until ^PW and ^LL say otherwise: 812 x 1218 dots at 203 dpi.
    int m_largura = 4 * m_dpi;
    int m_altura = 6 * m_dpi;
    Fonte m_fontePadrao;
    int m_modulo = 2;
    int m_alturaCodigo = 10;
    QList<QByteArray> m_desconhecidos;
};

} // namespace

// Stacks the labels from top to bottom on grey. Each adds its height and a gap, and the last gap
// is taken off: two labels 100 high give 208. Without labels the result is a single pixel, since a
// QImage of height zero would be null.
QImage TPreview::imagem() const
{
    int largura = 1, altura = 0;
    const int espaco = 8;
    for (const TRotuloPreview& r : rotulos) {
        largura = std::max(largura, r.imagem.width());
        altura += r.imagem.height() + espaco;
    }
    QImage todas(largura, std::max(1, altura - espaco), QImage::Format_RGB32);
    todas.fill(Qt::gray);
    QPainter p(&todas);
    int y = 0;
    for (const TRotuloPreview& r : rotulos) {
        p.drawImage(0, y, r.imagem);
        y += r.imagem.height() + espaco;
    }
    return todas;
}

void previewSemTela()
{
    // Has to run before the application object is created, because Qt reads the variable then. A
    // platform already chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int dpiDoTexto(const QString& texto)
{
    bool ok = false;
    const int dpi = texto.toInt(&ok);
    // 0 stands for a text that is no number or lies outside 100 to 600.
    return ok && dpi >= 100 && dpi <= 600 ? dpi : 0;
}

TPreview TPreviewZpl::renderiza(const QByteArray& job) const
{
    if (!job.contains("^XA") && !job.contains("^xa"))
        return renderizaTexto(job);
    // A new renderer for each call, so that no setting passes from one job to the next.
    return Renderizador(m_dpi).executa(job);
}

// A line printer's page: ten characters to the inch, every line as it came.
TPreview TPreviewZpl::renderizaTexto(const QByteArray& job) const
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setStyleStrategy(QFont::NoAntialias);
    // Six lines to the inch: 33 pixels at 203 dpi.
    f.setPixelSize(m_dpi / 6);
    const QFontMetricsF fm(f);
    const QString s = CodePage::windows1252().decode(job);
    QStringList linhas = s.split(QLatin1Char('\n'));
    for (QString& l : linhas)
        l.remove(QLatin1Char('\r'));
    // A line end after the last line does not open another one. An empty job keeps its single
    // line, so the page still has a height.
    if (linhas.size() > 1 && linhas.back().isEmpty())
        linhas.removeLast();
    TPreview r;
    if (linhas.size() > MaisLinhas) {
        r.avisos << QStringLiteral("only the first %1 lines are drawn").arg(MaisLinhas);
        linhas.resize(MaisLinhas);
    }
    qsizetype colunas = 1;
    for (QString& l : linhas) {
        if (l.size() > MaisColunas) {
            // colunas doubles as a flag: the first cut sets it one past the limit, which stops
            // further warnings, and it is brought back to the limit after the loop.
            if (colunas <= MaisColunas)
                r.avisos << QStringLiteral("lines cut at %1 characters").arg(MaisColunas);
            l.truncate(MaisColunas);
            colunas = MaisColunas + 1;
        }
        colunas = std::max(colunas, l.size());
    }
    colunas = std::min(colunas, MaisColunas);
    const qreal margem = m_dpi / 10.0;
    // One M stands for each column, as the font is monospaced; the margin on each side is a tenth
    // of an inch.
    QImage imagem(int(2 * margem + fm.horizontalAdvance(QLatin1Char('M')) * qreal(colunas)),
                  int(2 * margem + fm.lineSpacing() * qreal(linhas.size())), QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    p.setFont(f);
    p.setPen(Qt::black);
    for (qsizetype i = 0; i < linhas.size(); ++i)
        p.drawText(QPointF(margem, margem + fm.ascent() + fm.lineSpacing() * qreal(i)), linhas[i]);
    p.end();
    r.rotulos << TRotuloPreview{imagem, {}, 1};
    return r;
}

} // namespace norva
