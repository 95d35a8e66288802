#pragma once
class CTrayIcon {};
