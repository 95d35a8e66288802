#pragma once
// (placeholder until the intake handler is written)
class HttpRequestIndexerHandler {};
