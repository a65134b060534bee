#include "AppInfo.h"
#include "PasswordCipher.h"

#include <QDataStream>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

namespace {

QByteArray resource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether Qt's picture plugins (the readers of formats other than its own) are loaded.
bool PicturePluginLoaded()
{
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Q_INIT_RESOURCE(Res); }

    // The application's icon built in is read as the PNG it is, at every size it comes in,
    // without loading a picture plugin. The first test: no picture has been read before.
    void applicationIconLoadsNoPicturePlugin()
    {
        QVERIFY(!PicturePluginLoaded());
        const QIcon icon = AppInfo::icon(); // no theme of the test's home has it
        QVERIFY(!PicturePluginLoaded());
        QCOMPARE(icon.availableSizes(),
            QList<QSize>({ { 16, 16 }, { 22, 22 }, { 24, 24 }, { 32, 32 }, { 48, 48 }, { 64, 64 },
                { 128, 128 }, { 256, 256 } }));
        // Through premultiplied alpha, as a pixmap holds it: its rounding depends on the
        // processor's vector instructions, so the artwork takes the same way.
        const QImage artwork(":/appicon/hicolor/32x32/apps/movarelquintash-client.png");
        QCOMPARE(icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
            artwork.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                .convertToFormat(QImage::Format_ARGB32));
    }

    void picturesLoadAtTheirSizes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("logo") << ":/design/movarelquintash_logo.png" << QSize(191, 41);
        QTest::newRow("group collapsed") << ":/design/groupNotExpand.png" << QSize(30, 30);
        QTest::newRow("group expanded") << ":/design/groupExpand.png" << QSize(30, 30);
        QTest::newRow("row menu") << ":/design/contextMenuIcon.png" << QSize(18, 18);
        QTest::newRow("chat") << ":/design/ChatButton.png" << QSize(20, 20);
        QTest::newRow("diary") << ":/design/WorkDiary.png" << QSize(20, 20);
        QTest::newRow("popup") << ":/design/popupBack.png" << QSize(247, 143);
        QTest::newRow("ball") << ":/design/popupBall.png" << QSize(43, 44);
        QTest::newRow("popup button") << ":/design/popupButtonBack.png" << QSize(72, 31);
        QTest::newRow("popup close") << ":/design/closeButton.png" << QSize(16, 16);
        for (const char* name : { "close", "close_hover", "maximize", "maximize_hover", "minimize",
                 "minimize_hover", "inactive" })
            QTest::newRow(name) << QString(":/title/%1.png").arg(name) << QSize(23, 17);
        for (const char* name :
            { "trackTimeNormal", "trackTimeBusy", "trackTimeIdle", "normal", "busy", "idle" })
            QTest::newRow(name) << QString(":/tray/%1.ico").arg(name) << QSize(32, 32);
    }

    void picturesLoadAtTheirSizes()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
        if (path.endsWith(".ico"))
            QVERIFY(!QIcon(path).isNull());
    }

    void popupFaceHasTransparentCornersForItsMask()
    {
        const QImage back(":/design/popupBack.png");
        QCOMPARE(qAlpha(back.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(back.pixel(246, 142)), 0);
        QCOMPARE(qAlpha(back.pixel(123, 70)), 255);
    }

    void statusIconsDiffer()
    {
        QSet<QByteArray> seen;
        for (const char* name :
            { "trackTimeNormal", "trackTimeBusy", "trackTimeIdle", "normal", "busy", "idle" })
            seen.insert(resource(QString(":/tray/%1.ico").arg(name)));
        QCOMPARE(seen.size(), 6);
    }

    void soundIsAShortPcmWave()
    {
        const QByteArray wav = resource(":/data/sound.wav");
        QVERIFY(wav.size() > 44 && wav.size() < 100 * 1024);
        QDataStream in(wav);
        in.setByteOrder(QDataStream::LittleEndian);
        char tag[4];
        quint32 riffSize, fmtSize, rate, byteRate, dataSize;
        quint16 format, channels, blockAlign, bits;
        in.readRawData(tag, 4);
        QCOMPARE(QByteArray(tag, 4), QByteArray("RIFF"));
        in >> riffSize;
        QCOMPARE(int(riffSize), wav.size() - 8);
        in.readRawData(tag, 4);
        QCOMPARE(QByteArray(tag, 4), QByteArray("WAVE"));
        in.readRawData(tag, 4);
        QCOMPARE(QByteArray(tag, 4), QByteArray("fmt "));
        in >> fmtSize >> format >> channels >> rate >> byteRate >> blockAlign >> bits;
        QCOMPARE(fmtSize, 16u);
        QCOMPARE(format, quint16(1));
        QVERIFY(channels >= 1 && channels <= 2);
        QCOMPARE(byteRate, rate * channels * bits / 8);
        QCOMPARE(blockAlign, quint16(channels * bits / 8));
        in.readRawData(tag, 4);
        QCOMPARE(QByteArray(tag, 4), QByteArray("data"));
        in >> dataSize;
        QCOMPARE(int(dataSize), wav.size() - 44);
        const double seconds = double(dataSize) / byteRate;
        QVERIFY(seconds > 0.2 && seconds < 2.0);
        // Audible, yet not clipped.
        qint16 peak = 0;
        for (quint32 i = 0; i < dataSize / 2; ++i) {
            qint16 sample;
            in >> sample;
            peak = qMax<qint16>(peak, qAbs(sample));
        }
        QVERIFY(peak > 8000 && peak < 32767);
    }

    void keyPairLoadsAndMatches()
    {
        QVERIFY(resource(":/rsa/public.pem").startsWith("-----BEGIN PUBLIC KEY-----"));
        QVERIFY(resource(":/rsa/private.pem").startsWith("-----BEGIN PRIVATE KEY-----"));
        const QByteArray cipher = PasswordCipher::Encrypt("pair check");
        QVERIFY(!cipher.isEmpty());
        QCOMPARE(PasswordCipher::Decrypt(cipher), QString("pair check"));
        // A long password still fits one OAEP block of a 2048-bit key.
        const QString longPassword(150, QChar('p'));
        QCOMPARE(PasswordCipher::Decrypt(PasswordCipher::Encrypt(longPassword)), longPassword);
    }

    void styleSheetHoldsThePopupRules()
    {
        const QString qss = QString::fromUtf8(resource(":/design/mac.qss"));
        QVERIFY(qss.contains(
            QRegularExpression("QWidget#popupWindow\\s*\\{\\s*background-color: white;")));
        QVERIFY(qss.contains("border-image: url(:/design/popupBack.png)"));
        QVERIFY(qss.contains("border-image: url(:/design/closeButton.png)"));
        QVERIFY(qss.contains("border-image: url(:/design/popupButtonBack.png)"));
        QVERIFY(qss.contains("rgb(139, 139, 139)"));
        QVERIFY(qss.contains("rgb(229, 229, 229)"));
        // Every picture the sheet names exists.
        const QRegularExpression url("url\\((:/[^)]+)\\)");
        auto it = url.globalMatch(qss);
        while (it.hasNext()) {
            const QString path = it.next().captured(1);
            QVERIFY2(QFile::exists(path), qPrintable(path));
        }
        // Braces balance: a stray one would silently drop the rules after it.
        QCOMPARE(qss.count('{'), qss.count('}'));
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
