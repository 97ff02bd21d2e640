import { loadStore } from './store';
import { installFakeHost, type FakeHost } from './testing/fakeHost';
import { installFakeStorePlugin } from './testing/fakeStorePlugin';

describe('loadStore', () => {
  let host: FakeHost;
  beforeEach(() => {
    host = installFakeHost();
  });
  afterEach(() => host.uninstall());

  it('loads with the given options and maps every operation to the plugin protocol', async () => {
    const plugin = installFakeStorePlugin(host, { 'a.json': '{"x": 1}' });
    const store = await loadStore('a.json', { autoSave: true });
    expect(host.callsOf('plugin:store|get_store')[0].args).toEqual({ path: 'a.json' });
    expect(host.callsOf('plugin:store|load')[0].args).toEqual({ path: 'a.json', options: { autoSave: true } });

    await store.set('y', { deep: [1.5, 'два'] });
    expect(await store.get('y')).toEqual({ deep: [1.5, 'два'] });
    expect(await store.get('missing')).toBeUndefined();
    expect(await store.has('x')).toBe(true);
    expect(await store.keys()).toEqual(['x', 'y']);
    expect(await store.values()).toEqual([1, { deep: [1.5, 'два'] }]);
    expect(await store.entries()).toEqual([['x', 1], ['y', { deep: [1.5, 'два'] }]]);
    expect(await store.length()).toBe(2);
    expect(await store.delete('x')).toBe(true);
    await store.save();
    expect(JSON.parse(plugin.files.get('a.json')!)).toEqual({ y: { deep: [1.5, 'два'] } });

    const rid = host.callsOf('plugin:store|set')[0].args as { rid: number };
    for (const name of ['get', 'has', 'keys', 'values', 'entries', 'length', 'delete', 'save']) {
      expect((host.callsOf(`plugin:store|${name}`)[0].args as { rid: number }).rid).toBe(rid.rid);
    }
  });

  it('tells a stored null apart from a missing key', async () => {
    installFakeStorePlugin(host, { 'a.json': '{"n": null}' });
    const store = await loadStore('a.json');
    expect(await store.get('n')).toBeNull();
    expect(await store.get('m')).toBeUndefined();
  });

  it('reuses the store the shell already holds for a path', async () => {
    installFakeStorePlugin(host);
    const first = await loadStore('b.json', { autoSave: true });
    await first.set('k', 1);
    const second = await loadStore('b.json', { autoSave: true });
    expect(await second.get('k')).toBe(1);
    expect(host.callsOf('plugin:store|load')).toHaveLength(1);
  });

  it('rejects with the host text for a file that cannot be parsed', async () => {
    installFakeStorePlugin(host, { 'c.json': '{"auth": [' });
    await expect(loadStore('c.json')).rejects.toMatch(/^failed to parse store file c\.json/);
  });

  it('passes a failing command through as its text', async () => {
    const plugin = installFakeStorePlugin(host);
    const store = await loadStore('d.json');
    plugin.failures.set('save', 'No space left on device');
    await expect(store.save()).rejects.toBe('No space left on device');
  });

  it('clear, reset and reload act on the host', async () => {
    const plugin = installFakeStorePlugin(host, { 'e.json': '{"a": 1}' });
    const store = await loadStore('e.json', { autoSave: false });
    await store.set('b', 2);
    await store.reload();
    expect(await store.keys()).toEqual(['a']);
    await store.clear();
    expect(await store.length()).toBe(0);
    await store.reset();
    expect(plugin.files.get('e.json')).toBe('{"a": 1}');
  });
});
