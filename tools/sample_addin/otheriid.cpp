// A plugin of another interface with a type library in its metadata: the desk registers it but must
// refuse to make its objects. Used by the tests only.
#include <QObject>
#include <QtPlugin>

class OtherFactory : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.example.SomethingElse/2.0" FILE "otheriid.json")
public:
    Q_INVOKABLE QObject *create(const QString &) { return new QObject; }
};

#include "otheriid.moc"
