#include <QGuiApplication>
#include <QRasterWindow>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QRasterWindow window;
    window.resize(320, 480);
    window.setTitle("Quelvarin");
    window.show();
    return app.exec();
}
