export interface OrgImageTileProps {
  label: string;
  image?: string;
  square: boolean;
  onPick: (file: File) => void;
  onRemove: () => void;
}

export function OrgImageTile({ label, image, square, onPick, onRemove }: OrgImageTileProps) {
  const classes = ['org-tile', square && 'square', image && 'filled'].filter(Boolean).join(' ');
  return (
    <div className="org-tile-wrap">
      <div className="org-tile-label">{label}</div>
      <label className={classes}>
        {image ? (
          <img src={image} alt={label} />
        ) : (
          <span className="org-tile-empty">
            <span className="org-tile-plus">+</span>
            <span>上传图片</span>
          </span>
        )}
        <input
          type="file"
          className="org-tile-input"
          aria-label={label}
          accept="image/png,image/jpeg,image/webp,image/svg+xml"
          onChange={(event) => {
            const file = event.currentTarget.files?.[0];
            // Cleared so that choosing the same file again fires once more.
            event.currentTarget.value = '';
            if (file) onPick(file);
          }}
        />
      </label>
      {image && (
        <button type="button" className="org-tile-remove" aria-label={`移除${label}`} onClick={onRemove}>
          ×
        </button>
      )}
    </div>
  );
}
