/*
 * Defines the image, application, device and alert classes in the runtime, plus the two free image
 * helpers. An image is made by sending alloc to the image class and filling its _image and _scale
 * variables. Every image instance method reads those variables back, so sizes come out in points,
 * as pixels divided by scale. The application and device classes answer through shared instances
 * and the current home screen, and an alert is stored on that screen when it is shown.
 */
#include "platform/core/FileSystem.h"
#include "platform/homescreen/HomeScreen.h"
#include "platform/homescreen/HomeScreenClasses.h"
#include "platform/homescreen/MessageSend.h"
#include "platform/homescreen/RuntimeObject.h"
#include "platform/homescreen/UIImageFunctions.h"

#include <QBuffer>
#include <algorithm>
#include <cmath>

RuntimeValue makeUIImage(QImage image, double scale)
{
    if (image.isNull())
        return {};
    // If nothing answers alloc, or the answer holds no object, the helper answers nil.
    auto object = sendClassMessage("UIImage", "alloc").objectRef();
    if (!object)
        return {};
    object->setIvarNamed("_image", std::move(image));
    // A zero, negative or NaN scale becomes 1, so the later divisions by the scale never divide by
    // zero.
    object->setIvarNamed("_scale", scale > 0 ? scale : 1.0);
    return object;
}

std::optional<Value::Data> UIImagePNGRepresentation(const RuntimeValue& image)
{
    auto object = image.object();
    if (!object || !object->isKindOfClass("UIImage"))
        return std::nullopt;
    // The pointer refers to the object's variable slot, which outlives this function's use of it.
    auto pixels = object->ivarNamed("_image").asImage();
    if (!pixels || pixels->isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!pixels->save(&buffer, "PNG"))
        return std::nullopt;
    return Value::Data(bytes.begin(), bytes.end());
}

namespace {

double scaleOf(const RuntimeObject* image)
{
    // A missing or non-numeric scale reads as 1.
    return image->ivarNamed("_scale").asReal().value_or(1.0);
}

void registerUIImage()
{
    auto cls = RuntimeClass::define("UIImage", RuntimeClass::named("NSObject"), { { "_image", "^{CGImage=}" }, { "_scale", "d" } });
    // "name@2x.png" holds two pixels per point, as on the phone.
    cls->addClassMethod("imageWithContentsOfFile:", [](RuntimeClass*, const std::string&, const Arguments& arguments) -> RuntimeValue {
        auto path = argumentAt(arguments, 0).stringOrEmpty();
        QImage image;
        if (path.empty() || !image.load(QString::fromStdString(path)))
            return {};
        auto base = FileSystem::deletingPathExtension(FileSystem::lastPathComponent(path));
        return makeUIImage(std::move(image), base.ends_with("@2x") ? 2.0 : 1.0);
    });
    cls->addMethod("size", [](RuntimeObject* self, const std::string&, const Arguments&) -> RuntimeValue {
        auto pixels = self->ivarNamed("_image").asImage();
        // An image without pixels reports a zero size rather than nil.
        if (!pixels)
            return Size {};
        return Size { pixels->width() / scaleOf(self), pixels->height() / scaleOf(self) };
    }, "{CGSize=ff}@:");
    cls->addMethod("scale", [](RuntimeObject* self, const std::string&, const Arguments&) -> RuntimeValue {
        return scaleOf(self);
    }, "f@:");
    // Proportion of the point size; quality 0 picks the nearest pixel, anything else smooths.
    cls->addMethod("_imageScaledToProportion:interpolationQuality:", [](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
        auto pixels = self->ivarNamed("_image").asImage();
        auto proportion = argumentAt(arguments, 0).asReal().value_or(1.0);
        // The negated comparison also rejects a NaN proportion.
        if (!pixels || pixels->isNull() || !(proportion > 0))
            return {};
        auto quality = argumentAt(arguments, 1).asInteger().value_or(0);
        // The proportion applies to pixels, and rounding has a floor of 1: 3 pixels at 0.1 round
        // to 0 and become 1. The scale is kept, so the point size shrinks by the same proportion.
        int width = std::max(1, int(std::lround(pixels->width() * proportion)));
        int height = std::max(1, int(std::lround(pixels->height() * proportion)));
        auto scaled = pixels->scaled(width, height, Qt::IgnoreAspectRatio,
            quality == 0 ? Qt::FastTransformation : Qt::SmoothTransformation);
        return makeUIImage(std::move(scaled), scaleOf(self));
    }, "@@:fi");
}

void registerApplicationObject()
{
    auto application = RuntimeClass::define("UIApplication", RuntimeClass::named("NSObject"));
    // The shared-application class method is bound to the name of the subclass registered on the
    // next line.
    application->addClassMethod("sharedApplication", sharedInstanceOf("SpringBoard"));
    auto springBoard = RuntimeClass::define("SpringBoard", application);
    springBoard->addMethod("_accessibilityFrontMostApplication", [](RuntimeObject*, const std::string&, const Arguments&) -> RuntimeValue {
        auto screen = HomeScreen::current();
        // With no current home screen the answer is nil.
        return screen ? sendMessage(screen->displayStack(HomeScreen::ActiveStack), "topApplication") : RuntimeValue();
    }, "@@:");
}

void registerDevice()
{
    auto cls = RuntimeClass::define("UIDevice", RuntimeClass::named("NSObject"));
    cls->addClassMethod("currentDevice", sharedInstanceOf("UIDevice"));
    cls->addMethod("systemVersion", [](RuntimeObject*, const std::string&, const Arguments&) -> RuntimeValue {
        auto screen = HomeScreen::current();
        return screen ? RuntimeValue(screen->configuration().systemVersion) : RuntimeValue();
    }, "@@:");
}

// Alerts are recorded by the home screen instead of drawn: it has no window.
void registerAlertView()
{
    auto cls = RuntimeClass::define("UIAlertView", RuntimeClass::named("NSObject"),
        { { "_title", "@\"NSString\"" }, { "_message", "@\"NSString\"" }, { "_cancelButtonTitle", "@\"NSString\"" } });
    cls->addMethod("initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles:", [](RuntimeObject* self, const std::string&, const Arguments& arguments) -> RuntimeValue {
        self->setIvarNamed("_title", argumentAt(arguments, 0));
        self->setIvarNamed("_message", argumentAt(arguments, 1));
        // Arguments are read by position: the title at 0, the message at 1 and the cancel title at
        // 3.
        self->setIvarNamed("_cancelButtonTitle", argumentAt(arguments, 3));
        // Answers a new strong reference to the receiver, which requires the object to be owned by
        // a shared_ptr already.
        return self->ref();
    }, "@@:@@@@@");
    cls->addMethod("show", [](RuntimeObject* self, const std::string&, const Arguments&) -> RuntimeValue {
        if (auto screen = HomeScreen::current()) {
            HomeScreen::Alert alert { self->ivarNamed("_title").stringOrEmpty(), self->ivarNamed("_message").stringOrEmpty(), {} };
            // Only a string cancel title adds a button; nil or any other type leaves the alert
            // with no buttons.
            if (auto cancel = self->ivarNamed("_cancelButtonTitle").asString())
                alert.buttons.push_back(*cancel);
            screen->recordAlert(std::move(alert));
        }
        return {};
    }, "v@:");
}

}

void registerUIKitClasses()
{
    registerUIImage();
    registerApplicationObject();
    registerDevice();
    registerAlertView();
}
