// Test doubles of the desktop store, which the bridge keeps beside its other fakes.
export { FakeStoreShell, type FakeProjectFile } from "../bridge/testing";
