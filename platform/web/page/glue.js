// The page's side of the program's event listeners: each event goes to the program with the
// number of the listener that asked for it (platform/web/DomListener.cpp).
Module['listen'] = function (element, type, id) {
  element.addEventListener(type, function (event) {
    Module['deliverEvent'](id, event);
  });
};
