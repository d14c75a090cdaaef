// SPDX-License-Identifier: GPL-2.0
/*
 * A test fixture of the rig, not a driver we ship: a NAND flash (2 KiB pages with 64 bytes of
 * out-of-band area, 128 KiB erase blocks) kept on a block device, so that it survives the death of
 * the virtual machine exactly as far as the kernel wrote it. Every program and erase is written to
 * the block device with a forced-unit-access request and waited for before it returns, as a NAND
 * chip has the page once its program completes; nothing sits in the page cache. jffs2 sees a NAND
 * (its write buffer, its clean markers out of band), as on the device.
 *
 * Layout of the block device: the pages' data, then each page's out-of-band bytes, page by page.
 * It is cut into the board's partitions: four of 1 MiB, then the rest (mtd0 to mtd4).
 */
#include <linux/bio.h>
#include <linux/blkdev.h>
#include <linux/module.h>
#include <linux/mtd/mtd.h>
#include <linux/mtd/partitions.h>
#include <linux/mutex.h>
#include <linux/slab.h>

#define RIGNAND_PAGE 2048
#define RIGNAND_OOB 64
#define RIGNAND_BLOCK (128 * 1024)
#define RIGNAND_CHUNK (128 * 1024) /* the most one request carries */
#define RIGNAND_SECTOR 4096	   /* what a partial write reads back first */

static char *dev;
module_param(dev, charp, 0444);
MODULE_PARM_DESC(dev, "the block device that holds the flash");
static unsigned int blocks = 256;
module_param(blocks, uint, 0444);
MODULE_PARM_DESC(blocks, "erase blocks of 128 KiB");

static struct rignand {
	struct mtd_info mtd;
	struct block_device *bdev;
	struct mutex lock; /* one request at a time through the bounce buffer */
	u8 *bounce;
	loff_t oob_start;
} rig;

static const fmode_t rignand_mode = FMODE_READ | FMODE_WRITE | FMODE_EXCL;

static int rignand_bio(enum req_op op, loff_t pos, size_t len)
{
	struct bio *bio;
	size_t done;
	int ret;

	bio = bio_alloc(rig.bdev, RIGNAND_CHUNK / PAGE_SIZE,
			op == REQ_OP_WRITE ? REQ_OP_WRITE | REQ_SYNC | REQ_FUA : REQ_OP_READ, GFP_NOIO);
	bio->bi_iter.bi_sector = pos >> SECTOR_SHIFT;
	for (done = 0; done < len; done += PAGE_SIZE) {
		size_t n = min_t(size_t, PAGE_SIZE, len - done);

		if (bio_add_page(bio, virt_to_page(rig.bounce + done), n, 0) != n) {
			bio_put(bio);
			return -EIO;
		}
	}
	ret = submit_bio_wait(bio);
	bio_put(bio);
	return ret;
}

/* Copies between buf and the block device at pos; a write is on the medium when it returns. */
static int rignand_io(bool write, loff_t pos, size_t len, u8 *buf)
{
	int ret = 0;

	mutex_lock(&rig.lock);
	while (len > 0) {
		loff_t start = round_down(pos, RIGNAND_SECTOR);
		size_t span = min_t(size_t, RIGNAND_CHUNK, round_up(pos + len, RIGNAND_SECTOR) - start);
		size_t skip = pos - start;
		size_t n = min_t(size_t, span - skip, len);

		if (!write || skip || n != span) {
			ret = rignand_bio(REQ_OP_READ, start, span);
			if (ret)
				break;
		}
		if (write) {
			memcpy(rig.bounce + skip, buf, n);
			ret = rignand_bio(REQ_OP_WRITE, start, span);
			if (ret)
				break;
		} else {
			memcpy(buf, rig.bounce + skip, n);
		}
		pos += n;
		buf += n;
		len -= n;
	}
	mutex_unlock(&rig.lock);
	return ret;
}

static loff_t rignand_oob_pos(loff_t from, size_t ooboffs)
{
	return rig.oob_start + (from / RIGNAND_PAGE) * RIGNAND_OOB + ooboffs;
}

static int rignand_read(struct mtd_info *mtd, loff_t from, size_t len, size_t *retlen, u_char *buf)
{
	int ret = rignand_io(false, from, len, buf);

	*retlen = ret ? 0 : len;
	return ret;
}

static int rignand_write(struct mtd_info *mtd, loff_t to, size_t len, size_t *retlen, const u_char *buf)
{
	int ret = rignand_io(true, to, len, (u8 *)buf);

	*retlen = ret ? 0 : len;
	return ret;
}

/*
 * All 64 out-of-band bytes are free (no ECC is kept), so the placed and the automatic layouts are
 * the same: consecutive pages' bytes follow each other.
 */
static int rignand_oob(bool write, struct mtd_info *mtd, loff_t at, struct mtd_oob_ops *ops)
{
	int ret;

	if (ops->datbuf && ops->len) {
		ret = rignand_io(write, at, ops->len, ops->datbuf);
		if (ret)
			return ret;
		ops->retlen = ops->len;
	}
	if (ops->oobbuf && ops->ooblen) {
		ret = rignand_io(write, rignand_oob_pos(at, ops->ooboffs), ops->ooblen, ops->oobbuf);
		if (ret)
			return ret;
		ops->oobretlen = ops->ooblen;
	}
	return 0;
}

static int rignand_read_oob(struct mtd_info *mtd, loff_t from, struct mtd_oob_ops *ops)
{
	return rignand_oob(false, mtd, from, ops);
}

static int rignand_write_oob(struct mtd_info *mtd, loff_t to, struct mtd_oob_ops *ops)
{
	return rignand_oob(true, mtd, to, ops);
}

static int rignand_erase(struct mtd_info *mtd, struct erase_info *instr)
{
	loff_t block;
	int ret = 0;

	for (block = instr->addr; block < instr->addr + instr->len; block += RIGNAND_BLOCK) {
		u8 *ones = kmalloc(RIGNAND_BLOCK, GFP_KERNEL);

		if (!ones)
			return -ENOMEM;
		memset(ones, 0xff, RIGNAND_BLOCK);
		ret = rignand_io(true, block, RIGNAND_BLOCK, ones);
		if (!ret)
			ret = rignand_io(true, rignand_oob_pos(block, 0),
					 RIGNAND_BLOCK / RIGNAND_PAGE * RIGNAND_OOB, ones);
		kfree(ones);
		if (ret) {
			instr->fail_addr = block;
			return ret;
		}
	}
	return 0;
}

static int rignand_ooblayout_ecc(struct mtd_info *mtd, int section, struct mtd_oob_region *region)
{
	return -ERANGE;
}

static int rignand_ooblayout_free(struct mtd_info *mtd, int section, struct mtd_oob_region *region)
{
	if (section)
		return -ERANGE;
	region->offset = 0;
	region->length = RIGNAND_OOB;
	return 0;
}

static const struct mtd_ooblayout_ops rignand_ooblayout = {
	.ecc = rignand_ooblayout_ecc,
	.free = rignand_ooblayout_free,
};

static struct mtd_partition rignand_parts[] = {
	{ .name = "rignand 0", .offset = 0, .size = SZ_1M },
	{ .name = "rignand 1", .offset = MTDPART_OFS_APPEND, .size = SZ_1M },
	{ .name = "rignand 2", .offset = MTDPART_OFS_APPEND, .size = SZ_1M },
	{ .name = "rignand 3", .offset = MTDPART_OFS_APPEND, .size = SZ_1M },
	{ .name = "rignand 4", .offset = MTDPART_OFS_APPEND, .size = MTDPART_SIZ_FULL },
};

static int __init rignand_init(void)
{
	struct mtd_info *mtd = &rig.mtd;
	loff_t size = (loff_t)blocks * RIGNAND_BLOCK;
	int ret;

	if (!dev || blocks < 40)
		return -EINVAL;
	rig.bdev = blkdev_get_by_path(dev, rignand_mode, &rig);
	if (IS_ERR(rig.bdev))
		return PTR_ERR(rig.bdev);
	rig.oob_start = size;
	if (bdev_nr_bytes(rig.bdev) < size + size / RIGNAND_PAGE * RIGNAND_OOB) {
		ret = -ENOSPC;
		goto put;
	}
	rig.bounce = kmalloc(RIGNAND_CHUNK, GFP_KERNEL);
	if (!rig.bounce) {
		ret = -ENOMEM;
		goto put;
	}
	mutex_init(&rig.lock);
	mtd->name = "rignand";
	mtd->type = MTD_NANDFLASH;
	mtd->flags = MTD_CAP_NANDFLASH;
	mtd->size = size;
	mtd->erasesize = RIGNAND_BLOCK;
	mtd->writesize = RIGNAND_PAGE;
	mtd->writebufsize = RIGNAND_PAGE;
	mtd->oobsize = RIGNAND_OOB;
	mtd->oobavail = RIGNAND_OOB;
	mtd->owner = THIS_MODULE;
	mtd->_read = rignand_read;
	mtd->_write = rignand_write;
	mtd->_read_oob = rignand_read_oob;
	mtd->_write_oob = rignand_write_oob;
	mtd->_erase = rignand_erase;
	mtd_set_ooblayout(mtd, &rignand_ooblayout);
	ret = mtd_device_register(mtd, rignand_parts, ARRAY_SIZE(rignand_parts));
	if (!ret)
		return 0;
	kfree(rig.bounce);
put:
	blkdev_put(rig.bdev, rignand_mode);
	return ret;
}

static void __exit rignand_exit(void)
{
	mtd_device_unregister(&rig.mtd);
	kfree(rig.bounce);
	blkdev_put(rig.bdev, rignand_mode);
}

module_init(rignand_init);
module_exit(rignand_exit);
MODULE_DESCRIPTION("Test fixture: a NAND flash kept on a block device, written through");
MODULE_LICENSE("GPL");
