// Made by scripts/generate-bindings.py from include/CorvaneEngine.toml; edit that file, not this one.
//
// Every export, in the order a caller meets them (the header's), as an
// X-macro:
//
//   X(ordinal, name, gate, refused, (parameters), (arguments), (argument makers))
//
// gate: CORVANE_GATE_OWNER (runs on the thread that owns the engine),
// CORVANE_GATE_CLAIM (may take the engine over), CORVANE_GATE_NONE (any
// thread; refuses nothing, refused is 0 and means nothing); refused: the
// result of a refused call; parameters: the C declaration's; arguments:
// their names; argument makers: one per argument, for code that makes
// calls (tests, the fuzzer), which defines them: CORVANE_ARG_INT32(name),
// CORVANE_ARG_FLOAT(name), CORVANE_ARG_BUFFER(type, count, name) (a
// buffer of `type`, count a number, or capacity: as many as the argument
// named capacity says), CORVANE_ARG_CAPACITY(type, name) (the capacity,
// in elements, of the buffer of `type` before it) and
// CORVANE_ARG_STRING(name). In a call, arguments are made in order only
// inside braces (a tuple's braced initialiser), not in a call's parentheses.
#pragma once

#include "CorvaneEngine.h"

#define CORVANE_EXPORT_COUNT 40

#define CORVANE_EXPORTS(X) \
  X(1, InitCorvaneEngine, CORVANE_GATE_CLAIM, 0, (), (), ()) \
  X(9, cvInitPhysics, CORVANE_GATE_OWNER, 1, (), (), ()) \
  X(22, cvCreateGround, CORVANE_GATE_OWNER, 0, (), (), ()) \
  X(8, cvSimulationStep, CORVANE_GATE_OWNER, 0, (int32_t pause), (pause), (CORVANE_ARG_INT32(pause))) \
  X(23, cvSetDensity, CORVANE_GATE_OWNER, 0, (float density), (density), (CORVANE_ARG_FLOAT(density))) \
  X(18, cvSetObjPos, CORVANE_GATE_OWNER, 0, (float x, float y, float z), (x, y, z), (CORVANE_ARG_FLOAT(x), CORVANE_ARG_FLOAT(y), CORVANE_ARG_FLOAT(z))) \
  X(19, cvSetObjRot, CORVANE_GATE_OWNER, 0, (float ax, float ay, float az, float angle), (ax, ay, az, angle), (CORVANE_ARG_FLOAT(ax), CORVANE_ARG_FLOAT(ay), CORVANE_ARG_FLOAT(az), CORVANE_ARG_FLOAT(angle))) \
  X(20, cvSetObjSize, CORVANE_GATE_OWNER, 0, (float sx, float sy, float sz), (sx, sy, sz), (CORVANE_ARG_FLOAT(sx), CORVANE_ARG_FLOAT(sy), CORVANE_ARG_FLOAT(sz))) \
  X(21, cvCreateObjEx, CORVANE_GATE_OWNER, -1, (int32_t shape), (shape), (CORVANE_ARG_INT32(shape))) \
  X(7, cvCreateObj, CORVANE_GATE_OWNER, -1, (int32_t shape, float x, float y, float z, float ax, float ay, float az, float angle, float sx, float sy, float sz), (shape, x, y, z, ax, ay, az, angle, sx, sy, sz), (CORVANE_ARG_INT32(shape), CORVANE_ARG_FLOAT(x), CORVANE_ARG_FLOAT(y), CORVANE_ARG_FLOAT(z), CORVANE_ARG_FLOAT(ax), CORVANE_ARG_FLOAT(ay), CORVANE_ARG_FLOAT(az), CORVANE_ARG_FLOAT(angle), CORVANE_ARG_FLOAT(sx), CORVANE_ARG_FLOAT(sy), CORVANE_ARG_FLOAT(sz))) \
  X(15, cvAddForce, CORVANE_GATE_OWNER, 0, (int32_t index, float fx, float fy, float fz), (index, fx, fy, fz), (CORVANE_ARG_INT32(index), CORVANE_ARG_FLOAT(fx), CORVANE_ARG_FLOAT(fy), CORVANE_ARG_FLOAT(fz))) \
  X(24, cvAddForcex, CORVANE_GATE_OWNER, 0, (int32_t ignored, float fx, float fy, float fz), (ignored, fx, fy, fz), (CORVANE_ARG_INT32(ignored), CORVANE_ARG_FLOAT(fx), CORVANE_ARG_FLOAT(fy), CORVANE_ARG_FLOAT(fz))) \
  X(17, cvIsShutdown, CORVANE_GATE_OWNER, 1, (), (), ()) \
  X(5, cvBeginScene, CORVANE_GATE_OWNER, 1, (), (), ()) \
  X(14, cvDrawGround, CORVANE_GATE_OWNER, 0, (), (), ()) \
  X(10, cvDrawObjs, CORVANE_GATE_OWNER, 1, (), (), ()) \
  X(16, cvDSetColor, CORVANE_GATE_OWNER, 0, (float r, float g, float b), (r, g, b), (CORVANE_ARG_FLOAT(r), CORVANE_ARG_FLOAT(g), CORVANE_ARG_FLOAT(b))) \
  X(4, cvRender, CORVANE_GATE_OWNER, 0, (), (), ()) \
  X(11, cvSetCameraPos, CORVANE_GATE_OWNER, 0, (float x, float y, float z), (x, y, z), (CORVANE_ARG_FLOAT(x), CORVANE_ARG_FLOAT(y), CORVANE_ARG_FLOAT(z))) \
  X(12, cvSetCameraLookAt, CORVANE_GATE_OWNER, 0, (float x, float y, float z), (x, y, z), (CORVANE_ARG_FLOAT(x), CORVANE_ARG_FLOAT(y), CORVANE_ARG_FLOAT(z))) \
  X(13, cvIncCameraPos, CORVANE_GATE_OWNER, 0, (float dx, float dy, float dz), (dx, dy, dz), (CORVANE_ARG_FLOAT(dx), CORVANE_ARG_FLOAT(dy), CORVANE_ARG_FLOAT(dz))) \
  X(3, cvShutdown, CORVANE_GATE_OWNER, 0, (), (), ()) \
  X(2, cvSetObjPosx, CORVANE_GATE_OWNER, 1, (float x), (x), (CORVANE_ARG_FLOAT(x))) \
  X(6, cvCreateBox, CORVANE_GATE_NONE, 0, (int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g), (a, b, c, d, e, f, g), (CORVANE_ARG_INT32(a), CORVANE_ARG_INT32(b), CORVANE_ARG_INT32(c), CORVANE_ARG_INT32(d), CORVANE_ARG_INT32(e), CORVANE_ARG_INT32(f), CORVANE_ARG_INT32(g))) \
  X(25, cvGetObjCount, CORVANE_GATE_OWNER, -1, (), (), ()) \
  X(26, cvGetObjShape, CORVANE_GATE_OWNER, CV_REFUSED_QUERY, (int32_t index), (index), (CORVANE_ARG_INT32(index))) \
  X(27, cvGetObjPose, CORVANE_GATE_OWNER, 0, (int32_t index, float* out7), (index, out7), (CORVANE_ARG_INT32(index), CORVANE_ARG_BUFFER(float, 7, out7))) \
  X(28, cvGetObjVelocity, CORVANE_GATE_OWNER, 0, (int32_t index, float* out6), (index, out6), (CORVANE_ARG_INT32(index), CORVANE_ARG_BUFFER(float, 6, out6))) \
  X(29, cvIsObjAsleep, CORVANE_GATE_OWNER, CV_REFUSED_QUERY, (int32_t index), (index), (CORVANE_ARG_INT32(index))) \
  X(30, cvGetAllPoses, CORVANE_GATE_OWNER, -1, (CvObjRecord* records, int32_t capacity), (records, capacity), (CORVANE_ARG_BUFFER(CvObjRecord, capacity, records), CORVANE_ARG_CAPACITY(CvObjRecord, capacity))) \
  X(38, cvGetObjSize, CORVANE_GATE_OWNER, 0, (int32_t index, float* out3), (index, out3), (CORVANE_ARG_INT32(index), CORVANE_ARG_BUFFER(float, 3, out3))) \
  X(39, cvGetAllSizes, CORVANE_GATE_OWNER, -1, (float* triples, int32_t capacity), (triples, capacity), (CORVANE_ARG_BUFFER(float, capacity, triples), CORVANE_ARG_CAPACITY(float, capacity))) \
  X(31, cvGetFrameWidth, CORVANE_GATE_OWNER, 0, (), (), ()) \
  X(32, cvGetFrameHeight, CORVANE_GATE_OWNER, 0, (), (), ()) \
  X(33, cvReadFrame, CORVANE_GATE_OWNER, 0, (uint8_t* pixels, int32_t capacity), (pixels, capacity), (CORVANE_ARG_BUFFER(uint8_t, capacity, pixels), CORVANE_ARG_CAPACITY(uint8_t, capacity))) \
  X(34, cvSaveFrame, CORVANE_GATE_OWNER, 0, (const char* path), (path), (CORVANE_ARG_STRING(path))) \
  X(35, cvSetCameraUp, CORVANE_GATE_OWNER, 0, (float x, float y, float z), (x, y, z), (CORVANE_ARG_FLOAT(x), CORVANE_ARG_FLOAT(y), CORVANE_ARG_FLOAT(z))) \
  X(36, cvGetRefusalCount, CORVANE_GATE_NONE, 0, (), (), ()) \
  X(37, cvGetLastRefusal, CORVANE_GATE_NONE, 0, (char* text, int32_t capacity), (text, capacity), (CORVANE_ARG_BUFFER(char, capacity, text), CORVANE_ARG_CAPACITY(char, capacity))) \
  X(40, cvSetTraceFile, CORVANE_GATE_OWNER, 0, (const char* path), (path), (CORVANE_ARG_STRING(path)))
