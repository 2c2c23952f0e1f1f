#pragma once
// The short fixed names the checker gives its problems (Problem::code), in
// one place: tools and the legend editor match on them, so each is written
// once and never changes. The limits a text passes carry the codes the text
// loader gives them ("lista-longa", "fonte", "colspan", "palavra-longa").

#include <QString>

namespace contentcheck::code {

// The folder and its files.
inline const QString FolderUnreadable = QStringLiteral("pasta");
inline const QString FileMissing = QStringLiteral("arquivo-ausente");
inline const QString OutsideFolder = QStringLiteral("fora-da-pasta");
inline const QString NotAFile = QStringLiteral("nao-e-arquivo");
inline const QString Unreadable = QStringLiteral("ilegivel");
inline const QString AmbiguousName = QStringLiteral("nome-ambiguo");

// The encoding of any text file.
inline const QString NulByte = QStringLiteral("byte-nul");
inline const QString UndefinedByte = QStringLiteral("byte-indefinido");
inline const QString Utf8 = QStringLiteral("utf8");

// The index files.
inline const QString TooManyTopics = QStringLiteral("topicos-demais");
inline const QString DuplicateTopic = QStringLiteral("topico-duplicado");
inline const QString BracketInTitle = QStringLiteral("titulo-com-colchete");
inline const QString EmptyTopic = QStringLiteral("topico-vazio");
inline const QString NoText = QStringLiteral("sem-texto");  // also a legend without Text=
inline const QString UnreadableImageFolder = QStringLiteral("pasta-img");
inline const QString UnclosedBracket = QStringLiteral("colchete");
inline const QString SectionWithoutTopic = QStringLiteral("secao-sem-topico");

// The texts.
inline const QString TextRefused = QStringLiteral("texto-recusado");
inline const QString GotoWithoutTarget = QStringLiteral("goto-sem-destino");
inline const QString LinkRefused = QStringLiteral("link-recusado");
inline const QString ExternalImage = QStringLiteral("imagem-externa");
inline const QString ImageOutsideFolder = QStringLiteral("imagem-fora-da-pasta");
inline const QString ImageMissing = QStringLiteral("imagem-ausente");
inline const QString RelativeImage = QStringLiteral("imagem-relativa");

// The pictures.
inline const QString EmptyName = QStringLiteral("nome-vazio");
inline const QString EmptyJpeg = QStringLiteral("jpeg-vazio");
inline const QString BadJpeg = QStringLiteral("jpeg");

// The legend files.
inline const QString LegendFileTooLarge = QStringLiteral("grande-demais");
inline const QString BaseRes = QStringLiteral("baseres");
inline const QString AspectRatio = QStringLiteral("proporcao");
inline const QString TitleMissing = QStringLiteral("titulo-ausente");
inline const QString IgnoredLine = QStringLiteral("linha-ignorada");
inline const QString RepeatedKey = QStringLiteral("chave-repetida");
inline const QString IgnoredKey = QStringLiteral("chave-ignorada");
inline const QString UnclosedBlock = QStringLiteral("bloco-aberto");
inline const QString EmptyBlock = QStringLiteral("bloco-vazio");
inline const QString TextTooLong = QStringLiteral("texto-longo");
inline const QString NoCenter = QStringLiteral("sem-centro");
inline const QString BadCoordinate = QStringLiteral("coordenada-invalida");
inline const QString OutsideBase = QStringLiteral("fora-da-base");
inline const QString LineCount = QStringLiteral("linecount");
inline const QString LinkTo = QStringLiteral("linkto");
inline const QString TooManyLegends = QStringLiteral("legendas-demais");

}  // namespace contentcheck::code
